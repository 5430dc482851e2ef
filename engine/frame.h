// The frame node: one pass of the main loop becomes one picture on the screen.
#pragma once

void RunFrameNode();
void OutputStage();
