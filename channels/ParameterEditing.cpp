#include <optional>
#include <utility>

#include "ChannelParameters.h"
#include "ChannelRowIds.h"
#include "IPCSocket.h"
#include "Listbox.h"
#include "Main.h"
#include "MenuItem.h"
#include "Module1.h"
#include "MsgBox.h"
#include "SDCalc.h"
#include "Text.h"

using namespace ChannelRows;

namespace {
const QString kCalculatorItem = QStringLiteral("Segment Distribution Calculator");
const QString kZeroOffsetMessage = QStringLiteral(
    "Error: the segment offset is equal to 0.  The segment distribution value is not valid.");
const QString kChannelGoneMessage = QStringLiteral(
    "Error: channel %1 was removed or replaced while its %2 value was edited.  The value "
    "%3 was not stored.");

// A code item's text begins with its code and " - ".
bool IsCodeItem(const QString& text) {
    for (const ChannelParameter& parameter : kChannelParameters)
        for (const char* item : parameter.Menu)
            if (text == QLatin1String(item) && text.contains(QStringLiteral(" - "))) return true;
    return false;
}

// Whether a row is still the parameter row `offset` rows below the row of
// channel `id`: the rows may have changed while a menu was open (a
// controller's commands run meanwhile).
bool IsParameterRowOf(const Listbox& list, int32_t row, int32_t id, int32_t offset) {
    const std::optional<ParameterRowPlace> place = ParameterRowAt(list, row);
    return place && place->Id == id && place->Offset == offset;
}
}  // namespace

bool Main::ChannelListBox_CellClick(int32_t row, int32_t column, int32_t, int32_t) {
    BuildRowID();
    Listbox* list = ChannelListBox();
    if (!list->Expanded(row)) list->SetCellType(row, kValueColumn, kDefaultCellType);
    if (column == kValueColumn) OpenValueEditor(row);
    return false;
}

bool Main::OpenValueEditor(int32_t row) {
    Listbox* list = ChannelListBox();
    std::optional<ParameterRowPlace> place = ParameterRowAt(*list, row);
    if (!place || !ChannelRecord(place->Id)) return false;
    const bool open = list->EditedRow() == row && list->EditedColumn() == kValueColumn;
    if (!open) {
        list->SetCellType(row, kValueColumn, kEditableCellType);
        list->EditCell(row, kValueColumn);  // ends another edit first
        // The commit of that edit may have changed the rows.
        place = ParameterRowAt(*list, row);
        if (!place || list->EditedRow() != row) return false;
        editHold_ = HoldChannel(place->Id);
    }
    // An edit already open keeps the channel it was opened on.
    return true;
}

void Main::StoreParameterValue(int32_t id, int32_t Channel::*field, int32_t value) {
    Channel* channel = ChannelRecord(id);
    const ChannelParameter* parameter = ParameterAtRowOffset(RowOffsetOf(field));
    if (!channel || !parameter) return;
    // A controller's commands wait until the value is stored, its message
    // answered and the map drawn.
    const IPCSocket::Hold controllerWaits(*IPCSocket1());
    channel->*field = value;
    // Every row of the channel shows it, in the form the record holds it
    // ("7" for a typed "007", "0" for "abc").
    ShowParameterValues(id);
    if (field == &Channel::SegmentDistribution) {
        iSegmentLength = channel->SegmentLength;
        if (Module1::SD2SO(value) == 0 && value != 0) MsgBox(kZeroOffsetMessage);
    }
    // The channel's new segments over its old ones, which stay marked in the slot map.
    if (parameter->MovesSegments) {
        DisplayChannelRate();
        RedrawMap(MapLayer::Channel, SlotMap::Keep);
    }
}

// The value goes into the channel of the parameter row, by the row's offset
// below its channel row: into every listing of a channel listed twice alike.
void Main::ChannelListBox_CellAction(int32_t row, int32_t column) {
    // A controller's commands wait until the commit is done, also its messages.
    const IPCSocket::Hold controllerWaits(*IPCSocket1());
    const ChannelHold held = std::exchange(editHold_, ChannelHold{});
    Listbox* list = ChannelListBox();
    const std::optional<ParameterRowPlace> place = ParameterRowAt(*list, row);
    const Channel* channel = place ? ChannelRecord(place->Id) : nullptr;
    const ChannelParameter* parameter = place ? ParameterAtRowOffset(place->Offset) : nullptr;
    if (!channel || !parameter || column != kValueColumn) {
        // No value of a channel: the rows show again what the records hold.
        DisplayChannelRate();
        ShowParameterValues();
        return;
    }
    const QString typed = list->Cell(row, column);
    if (held.Id != place->Id || !StillHolds(held)) {
        // The channel the edit was opened on is gone; the row now belongs to
        // another one, whose value it shows again.
        list->SetCell(row, column, CStr(channel->*parameter->Field));
        if (held.Id >= 0)
            MsgBox(kChannelGoneMessage.arg(held.Id).arg(QLatin1String(parameter->Label), typed));
        return;
    }
    StoreParameterValue(place->Id, parameter->Field, CLong32(typed));
}

bool Main::ChannelListBox_ConstructContextualMenu(MenuItem* base, int32_t x, int32_t y) {
    valueMenuRow_ = -1;
    const int32_t row = ChannelListBox()->RowFromXY(x, y);
    if (row < 0 || !base) return true;
    // Channel rows and rows of no channel offer nothing.
    const std::optional<ParameterRowPlace> place = ParameterRowAt(*ChannelListBox(), row);
    if (!place || !ChannelRecord(place->Id)) return true;
    const ChannelParameter* parameter = ParameterAtRowOffset(place->Offset);
    if (!parameter) return true;
    valueMenuRow_ = row;
    valueMenuChannel_ = place->Id;
    valueMenuOffset_ = place->Offset;
    for (const char* text : parameter->Menu)
        base->Append(new MenuItem(QString(), QString::fromLatin1(text)));
    return true;
}

bool Main::ChannelListBox_ContextualMenuAction(MenuItem* hitItem) {
    flgStartScreen = 1;
    if (!hitItem) return true;
    const QString& text = hitItem->Text;
    Listbox* list = ChannelListBox();
    auto menuRowHolds = [&] {
        return IsParameterRowOf(*list, valueMenuRow_, valueMenuChannel_, valueMenuOffset_);
    };
    if (text == kCalculatorItem) {
        // The calculator works on the selected "SD" row: the one the menu was
        // opened on, starting from what was typed into it (the commit stores
        // it before the calculator reads the cell).
        list->EndEdit();
        if (!SDCalc::Exists()) list->SetListIndex(menuRowHolds() ? valueMenuRow_ : -1);
        SDCalc::Instance().Show();
        return true;
    }
    if (!IsCodeItem(text)) return true;
    // The code goes into the value cell of the row the menu was opened on:
    // into its edit in progress, or opened for it. Rows changed while the
    // menu was open (a controller's commands) take it nowhere.
    if (!menuRowHolds()) return true;
    if (list->EditedRow() != valueMenuRow_ || list->EditedColumn() != kValueColumn) {
        if (!OpenValueEditor(valueMenuRow_) || !menuRowHolds()) return true;
    }
    list->ActiveCell().SetText(CStr(static_cast<int32_t>(CLong(text))));
    return true;
}
