// Lists the descriptor keys of one object type as rows and lets the author edit one value at a
// time. g_Types holds the whole state: an empty type means closed, a row of -1 means nothing is
// being typed. The panel has to be opened with ToggleTypePanel before a row can be picked with
// TypeRowAt and handed to StartTypingValue. TypeIntoValue then gathers the text, and Enter, Up or
// Down sends it through Apply to the file and the undo history. Clicks and drawing share the same
// row geometry, so the two must change together.
#define FAULT_MODULE "EDITOR"
// The type panel: a type's descriptor keys, their meanings and values, a value typed in
// written to the type's file and the type read again.
#include "edit_types.h"

#include <algorithm>
#include <vector>

#include "descriptor_file.h"
#include "descriptor_text.h"
#include "edit_palette.h"
#include "edit_session.h"
#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"

namespace {

struct KeyMeaning {
    const char* key;
    const char* meaning;
};

// The keys the guide lists, in its order, each with its meaning in one line as the guide
// tells it. (The engine reads a few more, which change nothing a world can show.)
const std::vector<KeyMeaning>& Shown() {
    // A row's number is its index in this list, here and in TypePanelKeys, so reordering entries
    // renumbers the rows.
    static const std::vector<KeyMeaning> meanings = {
        {"worldFTileIDString", "the identity; some have behaviour of their own"},
        {"worldFTileTransparency", "opacity, 0 to 255; missing means 0, invisible"},
        {"worldFTileHideOnStart", "1 starts switched off, 2 starts at opacity 0"},
        {"worldFTileFadeIn", "taken off the opacity at the start, then faded in"},
        {"worldFTileFadeInStep", "the fade-in per frame"},
        {"worldFTileFlire", "flicker: hidden one frame in n + 1"},
        {"postEFFECT", "how the picture mixes with what is below, e.g. 2x2 adds light"},
        {"worldFStretch", "1: a backdrop stretched over the whole screen"},
        {"worldFTileRotate", "spin, radians per frame"},
        {"worldFTileIsMirror", "draws the screen area beside it over it, at this opacity"},
        {"worldFTileMirrorAt", "the mirror's side: LEFT, RIGHT, TOP, DOWN or FLOOR"},
        {"worldFTileVELO", "speed; 0 does not move and bumps into nothing"},
        {"worldFTileMoveH", "heading across: 1 right, -1 left, 0 never across"},
        {"worldFTileMoveV", "heading up or down: 1 down, -1 up"},
        {"worldFTileRandomMove", "restlessness: negative never turns by itself"},
        {"worldFTileUseMoveLogic", "how it turns when it bumps into something"},
        {"worldFTilePlayerID", "not 0: a player, steered by the arrow keys"},
        {"worldFTileUseJoyStick", "1: a player steered by the joystick"},
        {"worldFTileUseKeyboard", "read and not used"},
        {"worldFTileFollowObject", "1: turns towards the identity it follows"},
        {"worldFTileFollow", "the identity to follow"},
        {"AI", "leave at 0"},
        {"worldFTileCollision", "0 nothing bumps, 1 solid; others see the guide"},
        {"worldFTileTransport", "1 with a WALK identity: a transport tile"},
        {"worldFTileTouchTransparency", "opacity while something touches it"},
        {"worldFTileTouchRotate", "1: every touch makes it spin faster"},
        {"worldFTileLifeTime", "ticks it lives; 0 for ever"},
        {"worldFTileTimerMS", "the length of a tick, milliseconds"},
        {"useWeapon", "GREENFIREFLY or WATERPIXEL: a firing object"},
        {"animContainer", "its animation folder; empty or NOPE for none"},
        {"animTimer", "milliseconds between two frames"},
        {"animAutoPlay", "1: the DEFAULT frames play by themselves"},
        {"worldFTileSoundFile", "its sound, named without the ending"},
        {"worldFTileSoundDuration", "the sound starts again this long after, ms"},
        {"worldFTileSoundVolume", "loudness, 0 to 100"},
    };
    return meanings;
}

// In characters. The longest key, worldFTileTouchTransparency, has 27, so 28 still leaves a space
// before the value.
constexpr int32_t kKeyColumns = 28, kValueColumns = 14;

// Everything below is written here only.
struct TypePanel {
    std::string type;   // "": closed
    // Changed by ScrollTypePanel, which keeps it within the list.
    int32_t first = 0;  // the row at the top
    int32_t row = -1;   // the row typed into
    // The text so far, not yet in the file; starting another row or closing the panel drops it.
    TypedText typed;
};
TypePanel g_Types;

// The fallback of 16 keeps the height above zero, as the row calculations divide by it.
int32_t LineHeight() { return PfTextLineHeight() > 0 ? PfTextLineHeight() : 16; }
// An estimate from the line height: 16 gives 10 pixels a character.
int32_t CharWidth() { return std::max(LineHeight() * 5 / 8, 1); }
int32_t Rows() { return static_cast<int32_t>(Shown().size()); }
// Room for 96 characters and 6 pixels at either side, but never over the palette: 972 pixels for a
// character width of 10.
int32_t Width() { return std::min(PaletteLeft(), CharWidth() * 96 + 12); }
// Below a heading line, above the status lines at their tallest.
int32_t RowsShown() {
    // With a screen height of 600 and lines of 16, 600 - 48 - 16 - 32 leaves 504 pixels, so 31 of
    // the 35 rows show.
    const int32_t room = RoundToInt32(Program.DesktopHeight) - 3 * LineHeight() - 8 - 8 - 2 * LineHeight();
    return std::clamp(room / LineHeight(), 1, Rows());
}
int32_t RowsTop() { return 4 + LineHeight() + 4; }

// Returns exactly `columns` characters, padded with spaces or cut with "~" as the last one.
// `columns` must be at least 1, as the unsigned subtraction would wrap at 0.
std::string Fit(std::string text, size_t columns) {
    if (text.size() > columns) text = text.substr(0, columns - 1) + "~";
    return text + std::string(columns - text.size(), ' ');
}

// The row's value written to the type's file; false (and why said) when it was not.
bool Apply() {
    // Needs a row being typed into: -1 would become a huge index. TypeIntoValue checks this first.
    const std::string key = Shown()[static_cast<size_t>(g_Types.row)].key;
    const std::string before = DescriptorBytes(g_Types.type);
    DescriptorText text = ParseDescriptorText(before);
    SetDescriptorValue(text, key, g_Types.typed.text);
    const std::string after = DescriptorTextBytes(text);
    // An unchanged value counts as success, so typing can end or move on, but writes no file and
    // adds no undo step.
    if (after == before) return true;
    if (const std::string why = WriteDescriptor(g_Types.type, after); !why.empty()) {
        Say("could not save " + g_Types.type + ".dll: " + why, true);
        // The caller keeps the row open on false, so the typed text is not lost.
        return false;
    }
    // Read back from the changed text, so that the messages name the value as the descriptor now
    // gives it.
    std::string value;
    DescriptorValue(text, key, value);
    const std::string what = key + " of " + g_Types.type + " to " + value;
    // After the write, because the level is shown again with the type's new values; `before` is
    // what undo needs.
    ChangedDescriptor(g_Types.type, before, what);
    Say(what + "; the old file is kept as " + g_Types.type + ".dll.bak");
    return true;
}

}  // namespace

bool ToggleTypePanel() {
    if (!g_Types.type.empty()) {
        CloseTypePanel();
        return false;
    }
    std::string type;
    // A single selected object wins over the palette's choice; with several selected, SelectedOne
    // gives -1 and the chosen type is used.
    if (SelectedOne() >= 0) {
        type = TypeOf(static_cast<size_t>(SelectedOne()));
    } else if (g_Session.chosenType >= 0) {
        type = World.TypeNames[static_cast<size_t>(g_Session.chosenType)];
    }
    if (type.empty()) {
        Say("select an object, or choose a type, to see its type's values");
        return false;
    }
    g_Types = TypePanel{};
    g_Types.type = type;
    return true;
}

void CloseTypePanel() { g_Types = TypePanel{}; }

std::vector<std::string> TypePanelKeys() {
    std::vector<std::string> keys;
    for (const KeyMeaning& shown : Shown()) keys.emplace_back(shown.key);
    return keys;
}

int32_t TypeRowAt(int32_t x, int32_t y) {
    // Points above the first row must be refused here: a small negative difference divided by the
    // line height truncates to 0 and would pick the top row.
    if (g_Types.type.empty() || x < 0 || x >= Width() || y < RowsTop()) return -1;
    const int32_t shown = (y - RowsTop()) / LineHeight();
    if (shown >= RowsShown()) return -1;
    // With lines of 16 the rows start at 24, so y = 60 is the third row shown; with `first` at 4
    // that is row 6.
    const int32_t row = g_Types.first + shown;
    return row < Rows() ? row : -1;
}

void StartTypingValue(int32_t row) {
    if (g_Types.type.empty() || row < 0 || row >= Rows()) return;
    g_Types.row = row;
    g_Types.typed = TypedText{};
    // Typing starts from the value in the file, so a small correction need not retype it all.
    DescriptorValue(ParseDescriptorText(DescriptorBytes(g_Types.type)), Shown()[static_cast<size_t>(row)].key,
                    g_Types.typed.text);
    Say("typing " + std::string(Shown()[static_cast<size_t>(row)].key) + " of " + g_Types.type +
        ": Enter writes it to the type's file, Escape leaves it");
}

bool TypingValue() { return !g_Types.type.empty() && g_Types.row >= 0; }

void TypeIntoValue(const std::string& characters, TypedKey key) {
    if (!TypingValue()) return;
    // The characters go in before the key is acted on, so Enter writes them too.
    EditTypedText(g_Types.typed, characters, key);
    switch (key) {
    case TypedKey::Escape:
        g_Types.row = -1;
        Say("left as it was");
        break;
    case TypedKey::Enter:
        if (Apply()) g_Types.row = -1;
        break;
    case TypedKey::Up:
    case TypedKey::Down:
        if (Apply()) {
            // Wraps at both ends: with 35 rows, Up from 0 gives 34 and Down from 34 gives 0.
            // Adding Rows() - 1 instead of subtracting 1 avoids a negative remainder.
            StartTypingValue((g_Types.row + (key == TypedKey::Up ? Rows() - 1 : 1)) % Rows());
            // Scrolls by nothing, but brings the new row into sight.
            ScrollTypePanel(0);
        }
        break;
    case TypedKey::None:
    case TypedKey::Backspace: break;
    }
}

void ScrollTypePanel(int32_t rows) {
    // With 31 of 35 rows shown, `first` stays within 0 to 4; when all fit it is 0.
    g_Types.first = std::clamp(g_Types.first + rows, 0, std::max(Rows() - RowsShown(), 0));
    // The row typed into stays in sight.
    if (g_Types.row >= 0) g_Types.first = std::clamp(g_Types.first, g_Types.row - RowsShown() + 1, g_Types.row);
}

void DrawTypePanel() {
    FAULT_MARK();
    if (g_Types.type.empty()) return;
    const int32_t lineHeight = LineHeight(), width = Width(), shown = RowsShown();
    // At least 46 columns, so that key and value stay whole however narrow the panel is.
    const size_t columns = static_cast<size_t>(std::max((width - 12) / CharWidth(), kKeyColumns + kValueColumns + 4));
    // Taken afresh at each drawing instead of kept in g_Types, so a value changed by undo shows as
    // well.
    const DescriptorText text = ParseDescriptorText(DescriptorBytes(g_Types.type));
    PfDrawBox(0, 0, width, RowsTop() + shown * lineHeight + 4, 16, 16, 24, 1);
    std::string heading = "TYPE " + g_Types.type + " (" + World.GFX + g_Types.type + ".dll): a click types a value";
    if (shown < Rows()) heading += ", the wheel scrolls";
    PfDrawText(6, 4, Fit(heading, columns), 255, 255, 255);
    // The second condition guards the end of the list, as `first` is clamped when scrolling and
    // not when the number of rows shown grows.
    for (int32_t i = 0; i < shown && g_Types.first + i < Rows(); ++i) {
        const int32_t row = g_Types.first + i;
        const KeyMeaning& entry = Shown()[static_cast<size_t>(row)];
        std::string value;
        // False when the file does not give the key: the row then shows "-" in a duller colour,
        // unless it is being typed into.
        const bool set = DescriptorValue(text, entry.key, value);
        const bool typed = row == g_Types.row;
        if (typed) value = g_Types.typed.text + "_";
        const std::string line =
            Fit(entry.key, kKeyColumns) + Fit(set || typed ? value : "-", kValueColumns) + entry.meaning;
        const int32_t y = RowsTop() + i * lineHeight;
        // Drawn before the text, which would otherwise be covered.
        if (typed) PfDrawBox(2, y, width - 4, lineHeight, 60, 70, 120, 1);
        PfDrawText(6, y, Fit(line, columns), 255, typed || set ? 255 : 160, typed || set ? 255 : 160);
    }
}
