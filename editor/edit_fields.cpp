// One shared Panel holds the row, the record and the text being typed. StartTyping fills it from
// the selected record, and TypeIntoField edits it and hands it to Apply on Enter, Up or Down.
// Apply checks the text, writes it into g_Session and reports the change. Typing ends without
// writing when another record is selected, which is noticed at the next key or the next drawing.
#define FAULT_MODULE "EDITOR"
// The field panel: the one selected record's fields, typed in with the engine's own number
// reading; a value the engine would read otherwise is refused with the reason.
#include "edit_fields.h"

#include <algorithm>

#include "content_report.h"
#include "edit_session.h"
#include "numbers.h"
#include "pf_draw2d.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"

namespace {

// kRows and kNames are parallel, with kRowCount entries each. A name may have at most 8
// characters, or the padding count in DrawFieldPanel wraps below zero.
constexpr RecordField kRows[] = {FieldType, FieldX, FieldY, FieldWidth, FieldHeight, FieldLayer, FieldUnused};
constexpr const char* kNames[] = {"type", "x", "y", "width", "height", "layer", "unused"};
constexpr int32_t kRowCount = 7;
constexpr int32_t kColumns = 34;  // characters a row holds

// Everything below is written here only.
struct Panel {
    int32_t row = -1;     // the row typed into, -1 when none
    int32_t record = -1;  // whose field
    TypedText typed;
};
Panel g_Panel;

int32_t LineHeight() { return PfTextLineHeight() > 0 ? PfTextLineHeight() : 16; }
int32_t CharWidth() { return std::max(LineHeight() * 5 / 8, 1); }
int32_t Width() { return CharWidth() * kColumns + 12; }
// Above the status lines at their tallest (three, with a message).
int32_t PanelTop() {
    // With a desktop height of 1080 and 16-pixel lines: 1080 - 48 - 8 - (112 + 8) = 904.
    return RoundToInt32(Program.DesktopHeight) - 3 * LineHeight() - 8 - (kRowCount * LineHeight() + 8);
}

// An exact name of the catalogue's, or the one a name in another case finds; "" for none.
std::string CatalogueName(const std::string& text) {
    const auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    std::string found;
    for (int32_t t = 0; t <= World.LastTypeIndex && static_cast<size_t>(t) < World.TypeNames.size(); ++t) {
        const std::string& name = World.TypeNames[static_cast<size_t>(t)];
        if (name == text) return name;
        // Keeps the first match in another case but searches on, because an exact name later in
        // the catalogue wins. Only ASCII letters are folded.
        if (found.empty() && !name.empty() && upper(name) == upper(text)) found = name;
    }
    return found;
}

// The row's field written from the text typed; false (and the reason said) when refused.
bool Apply() {
    const size_t record = static_cast<size_t>(g_Panel.record);
    // A record index out of range, a negative one included since the cast makes it huge, counts as
    // done, so the caller leaves the row.
    if (record >= g_Session.text.records.size()) return true;
    const RecordField field = kRows[g_Panel.row];
    std::string written;
    if (const std::string why = FieldValueProblem(field, g_Panel.typed.text, written); !why.empty()) {
        Say(std::string(kNames[g_Panel.row]) + ": " + why, true);
        return false;
    }
    // An unchanged value ends here, so no change is reported for it.
    if (written == FieldText(g_Session.text.records[record], field)) return true;
    // Copied before SetFieldText, since ChangedRecords needs the record as it was.
    std::vector<KeptRecord> before = {{record, g_Session.text.records[record]}};
    const std::string type = TypeOf(record);  // before a new type is written
    if (const std::string why = SetFieldText(g_Session.text, record, field, written); !why.empty()) {
        Say(why, true);
        return false;
    }
    const std::string what = std::string(kNames[g_Panel.row]) + " of " + type + " to " + written;
    // The range test picks out x, y, width and height, so it relies on RecordField declaring those
    // four together.
    ChangedRecords(std::move(before), what, field >= FieldX && field <= FieldHeight);
    Say(what);
    return true;
}

}  // namespace

std::string FieldValueProblem(RecordField field, const std::string& text, std::string& written) {
    written = text;
    switch (field) {
    // The catalogue's own spelling is what gets written, whatever case was typed; an empty result
    // means no match.
    case FieldType: written = CatalogueName(text); return written.empty() ? "no type is named '" + text + "'" : "";
    case FieldX:
    case FieldY:
    case FieldWidth:
    case FieldHeight: return DecimalProblem(text);
    case FieldLayer: {
        if (std::string why = IntegerProblem(text); !why.empty()) return why;
        const int32_t layer = ReadInteger(text);
        if (layer < 0 || layer > 8)
            return "the engine makes the objects of layers 0 to 8 only; one on layer " + std::to_string(layer) +
                   " is never made";
        return "";
    }
    default: return "";
    }
}

int32_t FieldRowAt(int32_t x, int32_t y) {
    // Rows start 4 pixels below the panel's top. A y above that must be refused before the
    // division, which rounds toward zero and would turn -3 / 16 into row 0.
    if (SelectedOne() < 0 || x < 0 || x >= Width() || y < PanelTop() + 4) return -1;
    const int32_t row = (y - PanelTop() - 4) / LineHeight();
    return row < kRowCount ? row : -1;
}

void StartTyping(int32_t row) {
    if (SelectedOne() < 0 || row < 0 || row >= kRowCount) return;
    g_Panel.row = row;
    g_Panel.record = SelectedOne();
    // The text starts fresh: the first characters typed replace the old value, while Backspace
    // keeps it and removes its last character.
    g_Panel.typed = {FieldText(g_Session.text.records[static_cast<size_t>(g_Panel.record)], kRows[row]), true};
    Say(std::string("typing the ") + kNames[row] + ": Enter writes it, Escape leaves it, Up and Down go to the next");
}

bool Typing() { return g_Panel.row >= 0; }

// The row alone marks typing as active; the record and text left behind are overwritten by the
// next StartTyping.
void StopTyping() { g_Panel.row = -1; }

void TypeIntoField(const std::string& characters, TypedKey key) {
    if (!Typing()) return;
    if (g_Panel.record != SelectedOne()) {
        StopTyping();
        return;
    }
    EditTypedText(g_Panel.typed, characters, key);
    switch (key) {
    case TypedKey::Escape:
        StopTyping();
        Say("left as it was");
        break;
    case TypedKey::Enter:
        // A refused value keeps the row open with its text, so it can be corrected.
        if (Apply()) StopTyping();
        break;
    case TypedKey::Up:
    case TypedKey::Down:
        // Moves on only once the value is accepted, and wraps round: Up from row 0 gives (0 + 6) %
        // 7 = 6, Down from row 6 gives 7 % 7 = 0.
        if (Apply()) StartTyping((g_Panel.row + (key == TypedKey::Up ? kRowCount - 1 : 1)) % kRowCount);
        break;
    case TypedKey::None:
    case TypedKey::Backspace: break;
    }
}

void EditTypedText(TypedText& typed, const std::string& characters, TypedKey key) {
    if (typed.fresh && !characters.empty()) typed.text.clear();
    if (!characters.empty() || key == TypedKey::Backspace) typed.fresh = false;
    typed.text += characters;
    if (key == TypedKey::Backspace && !typed.text.empty()) typed.text.pop_back();
}

void DrawFieldPanel() {
    FAULT_MARK();
    const int32_t record = SelectedOne();
    if (record < 0) {
        StopTyping();
        return;
    }
    if (Typing() && g_Panel.record != record) StopTyping();
    const LevelRecord& r = g_Session.text.records[static_cast<size_t>(record)];
    const int32_t lineHeight = LineHeight(), top = PanelTop();
    PfDrawBox(0, top, Width(), kRowCount * lineHeight + 8, 16, 16, 24, 1);
    for (int32_t row = 0; row < kRowCount; ++row) {
        const bool typed = row == g_Panel.row;
        std::string value = typed ? g_Panel.typed.text + "_" : FieldText(r, kRows[row]);
        std::string line = std::string(kNames[row]) + std::string(8 - std::string(kNames[row]).size(), ' ') + value;
        // The name column takes 8 of the 34 characters, leaving 26; a longer line shows its first
        // 33 and a "~", which hides the typing mark.
        if (line.size() > static_cast<size_t>(kColumns)) line = line.substr(0, kColumns - 1) + "~";
        const int32_t y = top + 4 + row * lineHeight;
        if (typed) PfDrawBox(2, y, Width() - 4, lineHeight, 60, 70, 120, 1);
        PfDrawText(6, y, line, 255, typed ? 255 : 230, typed ? 255 : 120);
    }
}
