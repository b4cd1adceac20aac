/*
 * Builds the map as stacked pictures: the control layer from the slot owners and message fields,
 * the channel layer over it, the error layer over that, and a pointer frame over the top one. Each
 * layer is kept in a Main buffer, so RedrawMap can rebuild from a chosen layer up to a chosen top,
 * reusing the stored lower buffers, and show the topmost one it built.
 */
#include <array>

#include "Canvas.h"
#include "ChannelLayer.h"
#include "ControlLayer.h"
#include "Listbox.h"
#include "Main.h"
#include "MarkLayers.h"
#include "Module1.h"

using namespace MapPainters;

Picture Main::DrawControlSlot(int32_t dimFlag, int32_t firstDimmedSlot) {
    // With a first dimmed slot given, dim flag 1 is passed with it; otherwise 0 and 0.
    return PaintControlLayer(Module1::SuperFrameSlot, {MessageStart, MessageLength, MessageType},
                             dimFlag, firstDimmedSlot);
}

Picture Main::DrawChannelSlot(const Picture& base) {
    // One entry per channel id, indexed by that id.
    std::array<const Channel*, kChannelIdCount> pool{};
    for (size_t id = 0; id < pool.size(); ++id) pool[id] = ChannelRecord(static_cast<int64_t>(id));
    return PaintChannelLayer(base, pool, {Module1::iRootFrequency, Module1::iClockGear},
                             Module1::SuperFrameSlot);
}

Picture Main::DrawErrorSlot(const Picture& base) {
    return PaintErrorLayer(base, {ErrorStart, ErrorLength, SyncError});
}

Picture Main::DrawMobileSlot(int32_t column, int32_t row, const Picture& base) {
    return PaintPointerFrame(base, column, row);
}

void Main::RedrawMap(MapLayer from, SlotMap slotMap, MapLayer top,
                     std::optional<int32_t> firstDimmedSlot) {
    // The slot map is rebuilt first so that every layer paints the current owners.
    if (slotMap == SlotMap::Rebuild) Module1::BuildSlotMap();
    const Picture* shown = nullptr;
    if (from == MapLayer::Control) {
        ControlSlotBuffer =
            firstDimmedSlot ? DrawControlSlot(1, *firstDimmedSlot) : DrawControlSlot(0, 0);
        shown = &ControlSlotBuffer;
    }
    // The channel layer is needed when it is the starting layer, when it is the base for the error
    // layer, or when the list holds channels. With from Control, top Channel and an empty list,
    // the control picture is the one shown.
    const bool channels =
        from == MapLayer::Channel || top == MapLayer::Error || ChannelListBox()->ListCount() > 0;
    if (from <= MapLayer::Channel && top >= MapLayer::Channel && channels) {
        ChannelSlotBuffer = DrawChannelSlot(ControlSlotBuffer);
        shown = &ChannelSlotBuffer;
    }
    if (top == MapLayer::Error) {
        // When from is Error, the stored channel buffer is reused as the base.
        ErrorSlotBuffer = DrawErrorSlot(ChannelSlotBuffer);
        shown = &ErrorSlotBuffer;
    }
    // A canvas starts afresh when it shows: what a hidden one got would go.
    if (shown && DrawZone()->isVisible()) DrawZone()->Graphics().DrawPicture(*shown, 0, 0);
}
