// DirectInput scan codes of the keys the engine and the editor handle, as PfKeyHeld and
// PfKeyReleased take them. One list, so a key means the same everywhere.
#pragma once
#include <cstdint>

constexpr int32_t KeyEscape = 0x01;
constexpr int32_t Key1 = 0x02;  // 2 to 9 follow in order
constexpr int32_t Key0 = 0x0B;
constexpr int32_t KeyMinus = 0x0C;
constexpr int32_t KeyBackspace = 0x0E;
constexpr int32_t KeyTab = 0x0F;
constexpr int32_t KeyQ = 0x10;  // W E R T Y U I O P follow in order
constexpr int32_t KeyT = 0x14;
constexpr int32_t KeyY = 0x15;
constexpr int32_t KeyP = 0x19;
constexpr int32_t KeyReturn = 0x1C;
constexpr int32_t KeyLeftCtrl = 0x1D;
constexpr int32_t KeyA = 0x1E;  // S D F G H J K L follow in order
constexpr int32_t KeyS = 0x1F;
constexpr int32_t KeyD = 0x20;
constexpr int32_t KeyF = 0x21;
constexpr int32_t KeyG = 0x22;
constexpr int32_t KeyH = 0x23;
constexpr int32_t KeyK = 0x25;
constexpr int32_t KeyLeftShift = 0x2A;
constexpr int32_t KeyZ = 0x2C;  // X C V B N M follow in order
constexpr int32_t KeyC = 0x2E;
constexpr int32_t KeyV = 0x2F;
constexpr int32_t KeyM = 0x32;
constexpr int32_t KeyComma = 0x33;
constexpr int32_t KeyPeriod = 0x34;
constexpr int32_t KeyRightShift = 0x36;
constexpr int32_t KeyLeftAlt = 0x38;
constexpr int32_t KeySpace = 0x39;
constexpr int32_t KeyF10 = 0x44;
constexpr int32_t KeyF12 = 0x58;
constexpr int32_t KeyRightCtrl = 0x9D;
constexpr int32_t KeyUp = 0xC8;
constexpr int32_t KeyPageUp = 0xC9;
constexpr int32_t KeyLeft = 0xCB;
constexpr int32_t KeyRight = 0xCD;
constexpr int32_t KeyDown = 0xD0;
constexpr int32_t KeyPageDown = 0xD1;
constexpr int32_t KeyDelete = 0xD3;
