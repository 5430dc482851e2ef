// The field panel: the one selected record's fields (type, place, size, layer, the unused
// line) listed at the bottom left, each typed in after a click on it and written only when
// the engine reads it as typed.
#pragma once
#include <cstdint>
#include <string>

#include "level_records.h"

// Why the engine would not read this text in this field as typed, "" when it would. A type
// is written as the catalogue spells it (a name typed in another case finds it), so
// `written` is what goes into the file.
std::string FieldValueProblem(RecordField field, const std::string& text, std::string& written);

// The panel's row at the screen point, -1 when none (or no panel is shown).
int32_t FieldRowAt(int32_t x, int32_t y);
// Starts typing into a row, with the field's text to change.
void StartTyping(int32_t row);
bool Typing();
// What the author typed: characters, then one of the keys below.
enum class TypedKey : int8_t { None, Backspace, Enter, Escape, Up, Down };
// A text being typed in: it starts as the value shown, which the first character typed
// replaces, as if selected.
struct TypedText {
    std::string text;
    bool fresh = true;
};
// The characters and a backspace applied to it; the other keys are the caller's.
void EditTypedText(TypedText& typed, const std::string& characters, TypedKey key);
void TypeIntoField(const std::string& characters, TypedKey key);
// Stops typing without a change (the selection changed under it).
void StopTyping();
void DrawFieldPanel();
