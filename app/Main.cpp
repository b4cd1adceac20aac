/*
 * Builds the main window and prepares it for its first showing. Layout sets the window's fixed
 * frame. CreateControls makes each control from a table, sets what the table leaves out, binds
 * every control event to a Main handler, fits the figure fonts and sets the tab order. The
 * constructor binds only the window events. Event_Open, which runs on the Open event, fills the
 * channel pool and colours, resets the slot map and the message marks, and only then shows the
 * window and starts listening for controllers. ChannelRecord is the bounds-checked way into the
 * pool.
 */
#include "Main.h"

#include <memory>
#include <optional>
#include <utility>

#include "Application.h"
#include "BusFigures.h"
#include "BusSettingRows.h"
#include "Canvas.h"
#include "ChannelFigures.h"
#include "ChannelRowIds.h"
#include "ControlTable.h"
#include "FontFit.h"
#include "IPCSocket.h"
#include "Label.h"
#include "Listbox.h"
#include "MapPalette.h"
#include "MenuBar1.h"
#include "MenuItem.h"
#include "Module1.h"
#include "PopupMenu.h"
#include "PushButton.h"
#include "Rectangle.h"
#include "Resources.h"
#include "Separator.h"

namespace {
// The window is not resizeable, so the fixed control positions must fit inside it. Reading the
// table's numbers as left, top, width and height, Separator1 reaches 19 + 916 = 935 across and
// ClearAllChannels reaches 394 + 28 = 422 down, which leaves 20 px of margin on both sides.
constexpr int kWindowWidthPx = 955;
constexpr int kWindowHeightPx = 442;
// Assigned to the socket during control set-up; Event_Open's Listen uses it.
const QString kSocketPath = QStringLiteral("/tmp/testing");

// The rows of a pop-up, with row 0 selected.
template <typename Row, size_t N>
void FillPopup(PopupMenu* popup, const Row (&rows)[N]) {
    // Each row type must have a Text member, which is read as Latin-1.
    for (const Row& row : rows) popup->AddRow(QString::fromLatin1(row.Text));
    popup->SetListIndex(0);
}

// A legend box: filled, with a 1-pixel border where it has one.
void PaintBox(::Rectangle* box, Color fill, std::optional<Color> border = std::nullopt) {
    box->FillColor = fill;
    // Without a border the width is 0, and BorderColor is left as it was.
    box->BorderWidth = border ? 1 : 0;
    if (border) box->BorderColor = *border;
}
}  // namespace

// Binds only the window events; the private constructor means only SingleInstance can build the
// window.
Main::Main() {
    OpenEvent = [this] { Event_Open(); };
    CloseEvent = [this] { Event_Close(); };
}

void Main::Layout() {
    SetMenuBar(&MenuBar1::Instance());
    SetTitle(kLocalTitle);
    SetResizeable(false);
    SetButtons(true, true, false);
    SetSize(kWindowWidthPx, kWindowHeightPx);
    SetVisibleOnceBuilt(false);  // Event_Open shows it
}

void Main::CreateControls() { _CreateControls0(); }

void Main::_CreateControls0() {
    constexpr int kRight = Label::AlignRight;
    const ControlRow<Main> table[] = {
        Row(&Main::channelListBox_, "ChannelListBox", {19, 91, 220, 290}),
        Row(&Main::staticText9_, "StaticText9", {19, 11, 100, 18}, "Root frequency", kRight),
        Row(&Main::staticText10_, "StaticText10", {285, 11, 70, 18}, "Clock Gear", kRight),
        Row(&Main::staticText11_, "StaticText11", {559, 11, 104, 18}, "Subframe Mode", kRight),
        Row(&Main::addChannelButton_, "AddChannelButton", {19, 52, 104, 28}, "Add channel"),
        Row(&Main::removeChannelButton_, "RemoveChannelButton", {135, 52, 104, 28}, "Kill channel"),
        Row(&Main::separator1_, "Separator1", {19, 37, 916, 15}),
        Row(&Main::rootFrequencyPopup_, "RootFrequencyPopup", {127, 9, 152, 28}),
        Row(&Main::clockGearPopup_, "ClockGearPopup", {363, 9, 190, 28}),
        Row(&Main::subFrameModePopup_, "SubFrameModePopup", {670, 9, 180, 28}),
        Row(&Main::drawZone_, "DrawZone", {261, 91, 674, 290}),
        Row(&Main::staticText1_, "StaticText1", {714, 58, 125, 18}, "Control bandwidth :"),
        Row(&Main::controlBWText_, "ControlBWText", {845, 58, 46, 18}, "0", kRight),
        Row(&Main::staticText3_, "StaticText3", {899, 58, 36, 18}, "kbps"),
        Row(&Main::staticText2_, "StaticText2", {261, 58, 150, 18}, "Actual bus frequency :"),
        Row(&Main::busFrequencyText_, "BusFrequencyText", {409, 58, 46, 18}, "0", kRight),
        Row(&Main::staticText4_, "StaticText4", {459, 58, 36, 18}, "MHz"),
        Row(&Main::rectangle1_, "Rectangle1", {261, 400, 6, 15}),
        Row(&Main::staticText12_, "StaticText12", {278, 399, 118, 18}, "Framing Channel"),
        Row(&Main::staticText13_, "StaticText13", {416, 399, 95, 18}, "Guide Channel"),
        Row(&Main::rectangle2_, "Rectangle2", {399, 400, 6, 15}),
        Row(&Main::staticText14_, "StaticText14", {547, 399, 117, 18}, "Message Channel"),
        Row(&Main::rectangle3_, "Rectangle3", {530, 400, 6, 15}),
        Row(&Main::staticText15_, "StaticText15", {693, 399, 95, 18}, "Data Space"),
        Row(&Main::mobileSlotText_, "MobileSlotText", {897, 399, 38, 18}, "1536"),
        Row(&Main::staticText16_, "StaticText16", {863, 399, 28, 18}, "Slot", kRight),
        Row(&Main::rectangle5_, "Rectangle5", {850, 399, 8, 17}),
        Row(&Main::clearAllChannels_, "ClearAllChannels", {19, 394, 220, 28}, "Clear All Channels"),
        Row(&Main::rectangle6_, "Rectangle6", {676, 400, 6, 15}),
        Row(&Main::ipcSocket1_, "IPCSocket1", {}),
    };
    // Every line below dereferences the member pointers that the table names, and they are nullptr
    // until this loop has run.
    for (const ControlRow<Main>& row : table) row(*this);

    // What the table does not say, before any handler is bound: nothing runs yet.
    channelListBox_->setColumnCount(ChannelRows::kColumnCount);
    QStringList columnWidths;
    // The widths are joined into one comma-separated string, for example "a,b,c" for three
    // columns.
    for (int width : ChannelRows::kColumnWidthsPx) columnWidths << QString::number(width);
    channelListBox_->SetColumnWidths(columnWidths.join(QLatin1Char(',')));
    channelListBox_->SetHasHeading(false);
    removeChannelButton_->SetEnabled(false);
    FillPopup(rootFrequencyPopup_, kRootFrequencyRows);
    FillPopup(clockGearPopup_, kClockGearRows);
    FillPopup(subFrameModePopup_, kSubFrameModeRows);
    // The superframe map shows the start picture until the map is drawn.
    drawZone_->SetBackdrop(Splash());
    // StrongFocus lets the map take focus both by click and by tab, which it needs to have its
    // place in the tab chain below.
    drawZone_->setFocusPolicy(Qt::StrongFocus);
    // The legend: one box per kind of slot in the map's colours, and the
    // frame that marks the slot under the pointer.
    PaintBox(rectangle1_, MapPalette::kFramingSlot);
    PaintBox(rectangle2_, MapPalette::kGuideSlot);
    PaintBox(rectangle3_, MapPalette::kMessageSlot);
    // The only box with a border: a white square framed in the colour that marks the slot under
    // the pointer.
    PaintBox(rectangle5_, RGB(255, 255, 255), MapPalette::kPointerFrame);
    PaintBox(rectangle6_, MapPalette::kDataSpace);
    ipcSocket1_->Path = kSocketPath;

    // The events, in the order of the table.
    channelListBox_->ExpandRow = [this](int row) { ChannelListBox_ExpandRow(row); };
    channelListBox_->Change = [this] { ChannelListBox_Change(); };
    channelListBox_->CellClick = [this](int row, int column, int x, int y) {
        return ChannelListBox_CellClick(row, column, x, y);
    };
    channelListBox_->CollapseRow = [this](int row) { ChannelListBox_CollapseRow(row); };
    channelListBox_->ConstructContextualMenu = [this](MenuItem* base, int x, int y) {
        return ChannelListBox_ConstructContextualMenu(base, x, y);
    };
    channelListBox_->CellAction = [this](int row, int column) {
        ChannelListBox_CellAction(row, column);
    };
    channelListBox_->ContextualMenuAction = [this](MenuItem* item) {
        return ChannelListBox_ContextualMenuAction(item);
    };
    channelListBox_->Open = [this] { ChannelListBox_Open(); };
    channelListBox_->CellBackgroundPaint = [this](::Graphics& g, int row, int column) {
        return ChannelListBox_CellBackgroundPaint(g, row, column);
    };
    addChannelButton_->Action = [this] { AddChannelButton_Action(); };
    removeChannelButton_->Action = [this] { RemoveChannelButton_Action(); };
    rootFrequencyPopup_->Change = [this] { RootFrequencyPopup_Change(); };
    rootFrequencyPopup_->Open = [this] { RootFrequencyPopup_Open(); };
    clockGearPopup_->Change = [this] { ClockGearPopup_Change(); };
    clockGearPopup_->Open = [this] { ClockGearPopup_Open(); };
    subFrameModePopup_->Change = [this] { SubFrameModePopup_Change(); };
    subFrameModePopup_->LostFocus = [this] { SubFrameModePopup_LostFocus(); };
    subFrameModePopup_->Open = [this] { SubFrameModePopup_Open(); };
    drawZone_->MouseMove = [this](int x, int y) { DrawZone_MouseMove(x, y); };
    drawZone_->MouseDown = [this](int x, int y) { return DrawZone_MouseDown(x, y); };
    drawZone_->MouseDrag = [this](int x, int y) { DrawZone_MouseDrag(x, y); };
    drawZone_->MouseUp = [this](int x, int y) { DrawZone_MouseUp(x, y); };
    drawZone_->Paint = [this](::Graphics& g) { DrawZone_Paint(g); };
    clearAllChannels_->Action = [this] { ClearAllChannels_Action(); };
    ipcSocket1_->Connected = [this] { IPCSocket1_Connected(); };
    ipcSocket1_->Error = [this] { IPCSocket1_Error(); };
    ipcSocket1_->DataAvailable = [this] { IPCSocket1_DataAvailable(); };

    // Runs after the table has given each control its size, because the fonts are fitted to
    // contentsRect widths.
    FitFigureFonts();

    // Keyboard focus order.
    setTabOrder(channelListBox_, addChannelButton_);
    // Each call puts the second control right after the first. The chain therefore runs list, add,
    // remove, the three pop-ups, map, clear; labels and boxes are left out of it.
    setTabOrder(addChannelButton_, removeChannelButton_);
    setTabOrder(removeChannelButton_, rootFrequencyPopup_);
    setTabOrder(rootFrequencyPopup_, clockGearPopup_);
    setTabOrder(clockGearPopup_, subFrameModePopup_);
    setTabOrder(subFrameModePopup_, drawZone_);
    setTabOrder(drawZone_, clearAllChannels_);
}

void Main::FitFigureFonts() {
    // Figures are set in a condensed face, as large as lets the longest of
    // them show whole in its control.
    busFrequencyText_->setFont(CondensedFontFitting(busFrequencyText_->font(),
                                                    BusFigures::BusFrequencyFigures(),
                                                    busFrequencyText_->contentsRect().width()));
    // Both labels are sized once, against the width they have now; a later resize of a label does
    // not refit its font.
    controlBWText_->setFont(CondensedFontFitting(controlBWText_->font(),
                                                 BusFigures::ControlBandwidthFigures(),
                                                 controlBWText_->contentsRect().width()));
    // One size per column, for the width it has once shown: the last column
    // gives the list's frame its pixels, and the vertical scroll bar's while
    // it shows.
    using namespace ChannelRows;
    Listbox* list = channelListBox_;
    // Captured by value, so the fitters keep this font even if the list's font changes later.
    const QFont base = list->font();
    // The list calls this with the room a column has and uses the returned font for that column.
    list->SetColumnFontFitter(kValueColumn, [base](int room) {
        return CondensedFontFitting(base, ChannelFigures::RateFigures(), room);
    });
    list->SetColumnFontFitter(kBandwidthColumn, [base](int room) {
        return CondensedFontFitting(base, ChannelFigures::BandwidthFigures(), room);
    });
}

void Main::Event_Open() {
    // Fills IDs 0 to kChannelIdCount - 1 only, so the extra last entry of SBChannel stays empty
    // and ChannelRecord never hands it out.
    for (int i = 0; i < kChannelIdCount; ++i) {
        auto record = std::make_unique<Channel>();
        record->Status = 0;
        record->RowID = -1;
        SBChannel[static_cast<size_t>(i)] = std::move(record);
        // Each channel gets its own colour, with every component kept at 31 or above. For example,
        // i = 0 gives (1820 % 192) + 63 = 155, (2520 % 192) + 31 = 55 and (1120 % 192) + 63 = 223,
        // that is RGB(155, 55, 223).
        ColorMap[static_cast<size_t>(i)] =
            RGB(((i + 7) * 260 % 192) + 63, ((i + 7) * 360 % 192) + 31, ((i + 7) * 160 % 192) + 63);
    }
    // Every slot is cleared before the rebuild, so no earlier map survives the window's opening.
    Module1::SuperFrameSlot.fill(Module1::kFreeSlot);
    // The pop-ups' Open handlers built the map before this ran; without the
    // control space again every redraw short of a rebuild would show the
    // whole superframe as free data space. Entry 1536 stays free.
    Module1::BuildSlotMap();
    MessageStart = -1;
    MessageLength = -1;
    MessageType = -1;
    // Listen comes last, so a controller's first command finds the pool filled and the slot map
    // built.
    Show();
    ipcSocket1_->Listen();
}

// Closing the main window ends the whole application with exit code 0.
void Main::Event_Close() { Application::Quit(0); }

// The ID is checked while it is still 64-bit and cast only afterwards. ChannelRecord(300) returns
// nullptr, and so does ChannelRecord(5) before Event_Open, because the slot then holds an empty
// unique_ptr.
Channel* Main::ChannelRecord(int64_t id) {
    return IsChannelId(id) ? SBChannel[static_cast<size_t>(id)].get() : nullptr;
}

const Channel* Main::ChannelRecord(int64_t id) const {
    return IsChannelId(id) ? SBChannel[static_cast<size_t>(id)].get() : nullptr;
}
