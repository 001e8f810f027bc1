/*
 * Maps terminal type names to screen models and moves the display between the default size and a
 * model's alternate size. UseTerminalModel stores the model in the shared Terminal record and sets
 * the geometry; SelectScreenSize and ResetToDefaultSize work from that record, so a model is
 * installed before them, and they leave a fixed-size one alone.
 */
#include "core/terminal_model.h"

#include "core/screen_model.h"
#include "core/terminal_view.h"

#include <array>
#include <cctype>
#include <string_view>

TerminalState Terminal;

namespace {

// b is one of the names, in upper case: a character equal to its own needs
// no case folding.
bool SameName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (a[i] != b[i] && std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return i == a.size() && b[i] == 0;
}

struct ModelSize {
    char digit;
    int rows, columns;
};
constexpr ModelSize ModelSizes[] = {{'2', 24, 80}, {'3', 32, 80}, {'4', 43, 80}, {'5', 27, 132}};

} // namespace

std::string DynamicSizeProblem(int rows, int columns) {
    if (rows < DefaultRows || columns < DefaultColumns)
        return "a dynamic screen needs at least 24 rows and 80 columns";
    // The product is formed as long to give it more room where long is wider than int. 127 x 129 =
    // 16383 cells just fits; 128 x 128 = 16384 is one too many.
    if (static_cast<long>(rows) * columns > MaxDynamicCells)
        return "a dynamic screen holds at most 16383 cells";
    return {};
}

std::optional<TerminalModel> ParseTerminalType(const std::string& name, int rows, int columns) {
    TerminalModel m;
    if (name.size() == 11 && SameName(name, "IBM-DYNAMIC")) {
        if (!DynamicSizeProblem(rows, columns).empty()) return std::nullopt;
        m.name = "IBM-DYNAMIC";
        m.alternateRows = rows;
        m.alternateColumns = columns;
        m.extended = true;
        m.colour = true;
        m.fixedSize = false;
        return m;
    }
    // The types differ in their 3278/3279 digit and their model digit
    // (digits have no case): only a name with both and the length is compared.
    static const auto lengths = [] {
        std::array<std::size_t, std::size(TerminalTypeNames)> sizes{};
        for (std::size_t i = 0; i < sizes.size(); ++i)
            sizes[i] = std::string_view(TerminalTypeNames[i]).size();
        return sizes;
    }();
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const char* known = TerminalTypeNames[i];
        // The length is compared first, which keeps positions 7 and 9 inside the name.
        if (name.size() != lengths[i] || name[9] != known[9] || name[7] != known[7] ||
            !SameName(name, known))
            continue;
        const std::string type(known);
        m.name = type;
        m.colour = type.compare(4, 4, "3279") == 0;
        m.extended = type.size() == 12; // the "-E" suffix
        for (const ModelSize& size : ModelSizes)
            if (size.digit == type[9]) {
                m.alternateRows = size.rows;
                m.alternateColumns = size.columns;
            }
        // Only a plain 3278 of model 2, 3 or 4 is fixed; colour, "-E" and model 5 types start in
        // the default size.
        m.fixedSize = !m.colour && !m.extended && type[9] != '5';
        return m;
    }
    return std::nullopt;
}

void UseTerminalModel(const TerminalModel& model) {
    Terminal.model = model;
    Terminal.alternate = model.fixedSize;
    if (model.fixedSize)
        SetScreenGeometry(model.alternateRows, model.alternateColumns);
    else
        SetScreenGeometry(DefaultRows, DefaultColumns);
}

void SelectScreenSize(bool alternate) {
    const TerminalModel& m = Terminal.model;
    if (m.fixedSize) return;
    // Recorded before the early return, so the flag is right even when both sizes are equal, as
    // with a 24 x 80 alternate.
    Terminal.alternate = alternate;
    const int rows = alternate ? m.alternateRows : DefaultRows;
    const int columns = alternate ? m.alternateColumns : DefaultColumns;
    if (rows == Screen.ScreenRows && columns == Screen.ScreenColumns) return;
    ClearScreenModel(); // nothing of the old size stays behind the new one
    SetScreenGeometry(rows, columns);
    View().ScreenSizeChanged();
}

// Unlike SelectScreenSize, this neither clears the screen model nor tells the view.
void ResetToDefaultSize() {
    if (Terminal.model.fixedSize) return;
    Terminal.alternate = false;
    SetScreenGeometry(DefaultRows, DefaultColumns);
}

void ResetTerminalState() {
    Terminal = TerminalState{};
}
