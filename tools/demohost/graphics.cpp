// A small chart in the Tektronix 4010/4014 vector stream, carried as
// transparent data between ESC [ < 1 h and ESC CAN.
#include "session.h"

namespace demohost {
namespace {

constexpr char ESC = 0x1B, GS = 0x1D, US = 0x1F, CAN = 0x18, FF = 0x0C;

class TekWriter {
  public:
    // Every address in full (high Y, extra, low Y, high X, low X) so that
    // nothing depends on what an earlier picture left in the terminal.
    void Address(int x, int y) {
        s_ += static_cast<char>(0x20 | ((y >> 7) & 0x1F));
        s_ += static_cast<char>(0x60 | ((y & 3) << 2) | (x & 3));
        s_ += static_cast<char>(0x60 | ((y >> 2) & 0x1F));
        s_ += static_cast<char>(0x20 | ((x >> 7) & 0x1F));
        s_ += static_cast<char>(0x40 | ((x >> 2) & 0x1F));
    }
    void Line(int x1, int y1, int x2, int y2) {
        s_ += GS;
        Address(x1, y1);
        Address(x2, y2);
    }
    void Polyline(const std::vector<std::pair<int, int>>& points) {
        s_ += GS;
        for (const auto& [x, y] : points)
            Address(x, y);
    }
    void Text(int x, int y, const std::string& text) {
        s_ += GS;
        Address(x, y);
        s_ += US;
        s_ += text;
    }
    void Raw(const std::string& bytes) { s_ += bytes; }
    const std::string& str() const { return s_; }

  private:
    std::string s_;
};

} // namespace

std::string ChartStream() {
    constexpr int left = 500, bottom = 600, right = 3800, top = 2700;
    static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const int kValues[] = {420, 610, 580, 790, 940, 510, 300}; // of 1000
    static const int kLastWeek[] = {380, 520, 600, 700, 820, 450, 280};
    constexpr int days = 7;
    const int step = (right - left) / days;
    auto yOf = [&](int value) { return bottom + value * (top - bottom) / 1000; };

    TekWriter t;
    t.Raw(std::string("\x1b[<1h"));
    // The terminal's decoder keeps its state between pictures and starts out
    // waiting for an address: US brings it back to idle from any state, and
    // ESC FF resets the text position and size.
    t.Raw(std::string{US, ESC, FF});
    // Title in the large size, labels in a smaller one.
    t.Raw(std::string{ESC, '8'});
    t.Text(left, 2850, "Transactions per day");
    // Axes with ticks and a light grid line every 250.
    t.Polyline({{left, top}, {left, bottom}, {right, bottom}});
    t.Raw(std::string{ESC, ':'});
    for (int v = 0; v <= 1000; v += 250) {
        t.Line(left - 40, yOf(v), left, yOf(v));
        if (v > 0) t.Line(left, yOf(v), right, yOf(v));
        t.Text(left - 250, yOf(v) - 20, std::to_string(v));
    }
    for (int d = 0; d < days; ++d) {
        const int x = left + step * d + step / 2;
        t.Line(x, bottom, x, bottom - 40);
        t.Text(x - 50, bottom - 120, kDays[d]);
    }
    // Two series: this week as a line with square markers, last week plain.
    std::vector<std::pair<int, int>> thisWeek, lastWeek;
    for (int d = 0; d < days; ++d) {
        const int x = left + step * d + step / 2;
        thisWeek.emplace_back(x, yOf(kValues[d]));
        lastWeek.emplace_back(x, yOf(kLastWeek[d]));
    }
    t.Polyline(thisWeek);
    for (const auto& [x, y] : thisWeek)
        t.Polyline({{x - 25, y - 25},
                    {x + 25, y - 25},
                    {x + 25, y + 25},
                    {x - 25, y + 25},
                    {x - 25, y - 25}});
    t.Polyline(lastWeek);
    t.Raw(std::string{ESC, '9'});
    t.Text(right - 1100, top - 100, "squares: this week");
    t.Text(right - 1100, top - 220, "plain: last week");
    // The page erase took the 3270 screen's text: the hint is part of the picture.
    t.Text(left, 150, "Enter or PF3 returns to the menu.");
    t.Raw(std::string{ESC, CAN});
    return t.str();
}

} // namespace demohost
