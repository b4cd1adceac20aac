// An edit of a parameter value committed in a full list: every channel of
// the full bus listed and expanded (2560 rows), the value cell clicked, a
// value typed and the edit ended, as the list's handlers see it. A segment
// length moves the channel's segments (new rates, the channel layer redrawn);
// a transport protocol is only stored. Beside them, the rates of the list
// written once.
#include <benchmark/benchmark.h>

#include <QString>

#include "BenchSupport.h"
#include "BusState.h"
#include "ChannelParameters.h"
#include "Listbox.h"
#include "Main.h"

namespace {
Main& FullExpandedList() {
    Main::Destroy();
    ResetBusState();
    Main& main = Main::Instance();
    main.ExecNetworkCommand(FullBusSettings() + FullBusAddChannels(kChannelIdCount));
    Listbox* list = main.ChannelListBox();
    for (int id = kChannelIdCount - 1; id >= 0; --id) list->SetExpanded(id, true);
    return main;
}

// Clicks the value cell of the last channel's parameter `field`, types a
// value (two alternating ones, so that each commit changes it) and ends the
// edit.
void RunCommits(benchmark::State& state, int32_t Channel::*field, int first, int second) {
    Main& main = FullExpandedList();
    Listbox* list = main.ChannelListBox();
    const int row = (kChannelIdCount - 1) * (1 + kChannelParameterCount) + RowOffsetOf(field);
    const Channel& channel = *main.ChannelRecord(kChannelIdCount - 1);
    bool flip = false;
    for (auto _ : state) {
        main.ChannelListBox_CellClick(row, 2, 0, 0);
        list->ActiveCell().SetText(QString::number(flip ? first : second));
        list->EndEdit();
        flip = !flip;
    }
    if (list->ListCount() != kChannelIdCount * (1 + kChannelParameterCount) ||
        channel.*field != (flip ? second : first))
        state.SkipWithError("the commit did not store the value");
    if (!TakeMessages().isEmpty()) state.SkipWithError("a message box came up");
    Main::Destroy();
}

void BM_CommitTransportProtocolInAFullList(benchmark::State& state) {
    RunCommits(state, &Channel::TransportProtocol, 1, 2);
}
BENCHMARK(BM_CommitTransportProtocolInAFullList)->Unit(benchmark::kMicrosecond);

void BM_CommitSegmentLengthInAFullList(benchmark::State& state) {
    RunCommits(state, &Channel::SegmentLength, 4, 5);
}
BENCHMARK(BM_CommitSegmentLengthInAFullList)->Unit(benchmark::kMicrosecond);

// The rates of the same list written once, as a segment length's commit
// does beside its redraw.
void BM_Reference_RatesOfAFullList(benchmark::State& state) {
    Main& main = FullExpandedList();
    for (auto _ : state) main.DisplayChannelRate();
    Main::Destroy();
}
BENCHMARK(BM_Reference_RatesOfAFullList)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
