// The display path piece by piece: interpreting host writes, drawing the
// screen into the backing image, a keystroke, and the Read Buffer reply.
#include "bench_support.h"

#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "platform/drawing.h"
#include "shell/render.h"
#include "telnet/telnet_reader.h"
#include "tn3270/aid.h"
#include "tn3270/editing.h"
#include "tn3270/inbound.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace {

// Interpretation alone: no window takes part.
void BM_InterpretFullWrite(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const plat::WindowHandle window = MainWindow.window;
    MainWindow.window = plat::NoWindow;
    SetScreenGeometry(rows);
    const std::vector<std::uint8_t> record = FullScreenWrite(rows, 40);
    for (auto _ : state) {
        ProcessInboundRecord(-1, record.data(), record.data() + record.size());
        benchmark::DoNotOptimize(Screen.CharBuffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * record.size()));
    MainWindow.window = window;
    SetScreenGeometry(24);
}
BENCHMARK(BM_InterpretFullWrite)->Arg(24)->Arg(43)->Unit(benchmark::kMicrosecond);

// The wire form through the Telnet reader, which hands each record to the
// interpreter at IAC EOR.
void BM_TelnetReaderAndWrite(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const plat::WindowHandle window = MainWindow.window;
    MainWindow.window = plat::NoWindow;
    SetScreenGeometry(rows);
    const int connection = MainWindow.ConnectionState;
    const TelnetOptionFlags options = TelnetOptions;
    MainWindow.ConnectionState = Mode3270;
    TelnetOptions.In3270 = 1;
    TelnetOptions.LocalBinary = TelnetOptions.RemoteBinary = 1;
    std::vector<std::uint8_t> wire = Framed(FullScreenWrite(rows, 40));
    wire.push_back(0); // the reader's blocks end in a 0 behind the data
    for (auto _ : state) {
        TelnetReader(-1, wire.data(), static_cast<int>(wire.size() - 1));
        benchmark::DoNotOptimize(Screen.CharBuffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (wire.size() - 1)));
    TelnetOptions = options;
    MainWindow.ConnectionState = connection;
    MainWindow.window = window;
    SetScreenGeometry(24);
}
BENCHMARK(BM_TelnetReaderAndWrite)->Arg(24)->Arg(43)->Unit(benchmark::kMicrosecond);

void LoadScreen(int rows) {
    SetScreenGeometry(rows);
    const std::vector<std::uint8_t> record = FullScreenWrite(rows, 40);
    ProcessInboundRecord(-1, record.data(), record.data() + record.size());
}

// A full repaint, drawn into the backing image (reading a pixel makes the
// deferred drawing happen). A paint request draws every cell; a host write
// of the same screen would draw none.
void BM_RepaintScreen(benchmark::State& state) {
    LoadScreen(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PaintScreen(MainWindow.window);
        benchmark::DoNotOptimize(plat::GetBackingPixel(MainWindow.window, 0, 0));
    }
    SetScreenGeometry(24);
}
BENCHMARK(BM_RepaintScreen)->Arg(24)->Arg(43)->Unit(benchmark::kMicrosecond);

// One colour over the whole 43 x 80 screen: all blanks (0) or all text (1).
void BM_RepaintOneColour(benchmark::State& state) {
    SetScreenGeometry(43);
    std::vector<std::uint8_t> r{0xF5, 0x00};
    for (int p = 0; p < 3440; ++p)
        r.push_back(state.range(0) ? static_cast<std::uint8_t>(0xC1 + p % 9) : 0x40);
    ProcessInboundRecord(-1, r.data(), r.data() + r.size());
    for (auto _ : state) {
        PaintScreen(MainWindow.window);
        benchmark::DoNotOptimize(plat::GetBackingPixel(MainWindow.window, 0, 0));
    }
    SetScreenGeometry(24);
}
BENCHMARK(BM_RepaintOneColour)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A burst of host writes between two showings of the window costs one drawing.
void BM_WriteBurstThenShow(benchmark::State& state) {
    SetScreenGeometry(24);
    const std::vector<std::uint8_t> record = FullScreenWrite(24, 40);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            ProcessInboundRecord(-1, record.data(), record.data() + record.size());
        benchmark::DoNotOptimize(plat::GetBackingPixel(MainWindow.window, 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_WriteBurstThenShow)->Unit(benchmark::kMicrosecond);

// One typed character in an unprotected field, with its range repaint.
void BM_Keystroke(benchmark::State& state) {
    LoadScreen(24);
    plat::GetBackingPixel(MainWindow.window, 0, 0);
    const int home = 81; // first position of the unprotected field at 80
    for (auto _ : state) {
        Screen.CursorAddress = home;
        TypeChar('k', 0);
        benchmark::DoNotOptimize(Screen.CharBuffer[home]);
    }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

// The Read Buffer reply of a full screen, sent through a socket pair.
void BM_ReadBufferReply(benchmark::State& state) {
    LoadScreen(static_cast<int>(state.range(0)));
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    std::array<std::uint8_t, 65536> sink{};
    for (auto _ : state) {
        ReadBufferReply(pair[0]);
        state.PauseTiming();
        while (::recv(pair[1], sink.data(), sink.size(), MSG_DONTWAIT) > 0) {
        }
        state.ResumeTiming();
    }
    ::close(pair[0]);
    ::close(pair[1]);
    SetScreenGeometry(24);
}
BENCHMARK(BM_ReadBufferReply)->Arg(24)->Arg(43)->Unit(benchmark::kMicrosecond);

// The extended data stream: arg 0 is a 43 x 80 screen, 1 a 27 x 132 one,
// each field an SFE and its text in SA runs.
struct ExtendedCase {
    const char* type;
    int rows, columns;
};
constexpr ExtendedCase ExtendedCases[] = {{"IBM-3279-4-E", 43, 80}, {"IBM-3279-5-E", 27, 132}};

void LoadColourScreen(const ExtendedCase& c) {
    UseTerminalType(c.type);
    const std::vector<std::uint8_t> record = ColourScreenWrite(c.rows, c.columns, 40);
    ProcessInboundRecord(-1, record.data(), record.data() + record.size());
}

void LeaveColourScreen() {
    UseTerminalType("IBM-3278-2");
    SetScreenGeometry(24);
}

void BM_InterpretColourWrite(benchmark::State& state) {
    const ExtendedCase& c = ExtendedCases[state.range(0)];
    const plat::WindowHandle window = MainWindow.window;
    MainWindow.window = plat::NoWindow;
    LoadColourScreen(c);
    const std::vector<std::uint8_t> record = ColourScreenWrite(c.rows, c.columns, 40);
    for (auto _ : state) {
        ProcessInboundRecord(-1, record.data(), record.data() + record.size());
        benchmark::DoNotOptimize(Screen.CharBuffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * record.size()));
    MainWindow.window = window;
    LeaveColourScreen();
}
BENCHMARK(BM_InterpretColourWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A full repaint of that screen, colours, reverse video, underscores and
// blinking fields included.
void BM_RepaintColourScreen(benchmark::State& state) {
    LoadColourScreen(ExtendedCases[state.range(0)]);
    for (auto _ : state) {
        PaintScreen(MainWindow.window);
        benchmark::DoNotOptimize(plat::GetBackingPixel(MainWindow.window, 0, 0));
    }
    LeaveColourScreen();
}
BENCHMARK(BM_RepaintColourScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A host write that changes the colour of one field: only its row is drawn.
void BM_ColourFieldChange(benchmark::State& state) {
    LoadColourScreen(ExtendedCases[0]);
    plat::GetBackingPixel(MainWindow.window, 0, 0);
    // MF at the field of row 10: its colour from red to blue and back.
    std::vector<std::uint8_t> red{0xF1, 0xC2, 0x11}, blue;
    const int field = 10 * 3440 / 40;
    red.push_back(AddressCode[static_cast<std::size_t>((field >> 6) & 0x3F)]);
    red.push_back(AddressCode[static_cast<std::size_t>(field & 0x3F)]);
    blue = red;
    red.insert(red.end(), {0x2C, 0x01, 0x42, 0xF2});
    blue.insert(blue.end(), {0x2C, 0x01, 0x42, 0xF1});
    bool toRed = true;
    for (auto _ : state) {
        const std::vector<std::uint8_t>& r = toRed ? red : blue;
        toRed = !toRed;
        ProcessInboundRecord(-1, r.data(), r.data() + r.size());
        benchmark::DoNotOptimize(plat::GetBackingPixel(MainWindow.window, 0, 0));
    }
    LeaveColourScreen();
}
BENCHMARK(BM_ColourFieldChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!StartBenchProgram(argc, argv)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopBenchProgram();
    return 0;
}
