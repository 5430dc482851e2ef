// The problems the readers of a world's files report while an author works on it (live
// reload, the editor): kept in two lists, the level's and the rest of the world's, each
// started afresh when its files are read again, and drawn as a panel at the top of the
// screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "content_report.h"

enum class ProblemList : int8_t { World, Level };

// Installs the collector that keeps what the readers report (no notes), in the list last
// started; a caller that listens for more (the objects a load made) installs its own with
// CollectProblem as its problem callback.
void StartCollectingProblems();
void StopCollectingProblems();
void CollectProblem(const ContentProblem& problem);
// Empties the list and sends the next reports to it.
void StartProblemList(ProblemList list);
const std::vector<ContentProblem>& ProblemsIn(ProblemList list);
// How many reports there were in all, kept or not.
size_t ProblemCount();
// The first error of the world's own files (not the level's), or null.
const ContentProblem* FirstWorldError();

// "path:line: message", the path relative to the world folder with '/' separators.
std::string ProblemText(const ContentProblem& problem);
// Lines of at most `columns` characters, broken at blanks where there is one.
std::vector<std::string> WrappedLines(const std::string& text, size_t columns);
// Every kept problem as wrapped lines, after a line that counts them; none without any.
std::vector<std::string> ProblemLines(size_t columns);

// A box at the top of the screen, `width` pixels wide, with the lines in it, as many as
// the screen holds (the rest are counted); dark red when the world is halted, else dark
// amber. 2D drawing must have begun.
void DrawProblemPanel(std::vector<std::string> lines, int32_t width, bool halted);
// The number of characters a line of the panel holds at this width.
size_t PanelColumns(int32_t width);
