// Start of the devices and the world screen.
#pragma once

void InitDevices();
void OpenWorldScreen();
