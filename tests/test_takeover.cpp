// A controller that connects while the user is in the middle of something on
// the channels: a drag in the map, an edit in the list (its message answered
// in the real modal box), a value menu (the real menu), the calculator. What
// the user had in progress ends before the controller's first command runs,
// and nothing of it is stored afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>

#include "ChannelListFixture.h"
#include "IPCSocket.h"
#include "MapGeometry.h"
#include "MenuItem.h"
#include "Module1.h"
#include "MsgBox.h"
#include "PopupMenu.h"
#include "RemoteController.h"
#include "SDCalc.h"
#include "TestSeams.h"
#include "TextField.h"

namespace {
const QString kLocalTitle = QStringLiteral("Veltrane");
const QString kRemoteTitle = QStringLiteral("Veltrane - Remote Controlled");
const QString kZeroOffsetMessage = QStringLiteral(
    "Error: the segment offset is equal to 0.  The segment distribution value is not valid.");
constexpr Color kDataSpace = RGB(200, 200, 200);
constexpr Color kDimmedDataSpace = RGB(185, 185, 185);
constexpr Color kErrorRed = RGB(255, 0, 0);

// Channel 0 of the controller's, over the user's channel 0, with error
// marks on slots 100 to 102.
const QByteArray kTakeOver =
    "ClearAllChannels:*AddChannel:0,4,3208,0,0,0,0,1,0,16,7*DisplayError:100,2*";

QPoint SlotPoint(int slot) {
    return MapGeometry::CellRect(MapGeometry::SlotColumn(slot), MapGeometry::SlotRow(slot))
        .center();
}

// Real modal message boxes while it lives, each answered with a click on
// its button once `whileOpen` has run inside the box's own event loop.
class AnsweredMessageBoxes {
public:
    explicit AnsweredMessageBoxes(std::function<void()> whileOpen)
        : whileOpen_(std::move(whileOpen)), outer_(SetMsgBoxHook({})) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Answer(); });
        poll_.start(10);
    }
    ~AnsweredMessageBoxes() { SetMsgBoxHook(outer_); }
    AnsweredMessageBoxes(const AnsweredMessageBoxes&) = delete;
    AnsweredMessageBoxes& operator=(const AnsweredMessageBoxes&) = delete;

    QStringList Shown() const { return shown_; }

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || answering_) return;
        answering_ = true;
        shown_ << box->text();
        if (whileOpen_) whileOpen_();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        answering_ = false;
    }

    std::function<void()> whileOpen_;
    MsgBoxHook outer_;
    QTimer poll_;
    QStringList shown_;
    bool answering_ = false;
};

// Channel 0 added by the user (event id 0), segment distribution 3208
// (interval 128, offset 8), segment length 4; its row expanded: "SD" is row
// 2, "TP" row 3.
class TakeoverTest : public ChannelListFixture {
protected:
    void SetUp() override {
        ChannelListFixture::SetUp();
        AddChannels(1);
        record(0).SegmentDistribution = 3208;
        record(0).SegmentLength = 4;
        list().SetExpanded(0, true);
        // Focus moves as with real input only in the active window.
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    void TearDown() override {
        if (SDCalc::Exists()) SDCalc::Instance().Close();
        ChannelListFixture::TearDown();
    }

    // A controller that connects; whoever calls WaitUntilTakenOver waits for the window.
    std::unique_ptr<Controller> StartController() {
        auto controller =
            std::make_unique<Controller>(TestSeams::ListeningPath(*window().IPCSocket1()));
        EXPECT_TRUE(controller->Connected());
        return controller;
    }
    bool WaitUntilTakenOver() {
        return QTest::qWaitFor([this] { return window().Title() == kRemoteTitle; });
    }
    void Leave(Controller& controller) {
        controller.Disconnect();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window().Title() == kLocalTitle; }));
    }
    // The window has received text that it has not run (yet).
    bool HoldsText() {
        return QTest::qWaitFor([this] { return window().IPCSocket1()->BytesAvailable() > 0; });
    }

    QLineEdit* Editor() { return list().ActiveCell().Widget(); }
    Color SlotColour(int slot) { return SlotCellColor(GrabMap(), slot); }
    // A contextual click on a row's label, through the window as a user's is.
    void RightClick(int row) {
        QWidget* top = list().window();
        const QPoint at = list().viewport()->mapTo(top, InViewport(row, 1));
        QTest::mousePress(top->windowHandle(), Qt::RightButton, {}, at);
        QTest::mouseRelease(top->windowHandle(), Qt::RightButton, {}, at);
    }

    Canvas* canvas() { return window().DrawZone(); }
    void SendMove(QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), canvas()->mapToGlobal(QPointF(at)),
                         Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &move);
    }
    void Press(int slot) { QTest::mousePress(canvas(), Qt::LeftButton, {}, SlotPoint(slot)); }
    void DragTo(int slot) { SendMove(SlotPoint(slot), Qt::LeftButton); }
    void Release(int slot) { QTest::mouseRelease(canvas(), Qt::LeftButton, {}, SlotPoint(slot)); }
};

// ---------------------------------------------------------------------------
// A drag in the map.

struct DragCase {
    const char* name;
    int32_t eventId;  // of channel 0
    bool goesOn;      // the controller lets the user drag it
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
const DragCase kDragCases[] = {
    {"TheUsersOwnChannel", 0, false},
    {"AChannelAnEarlierControllerAdded", 7, true},
};

class DragAtTheConnectionTest : public TakeoverTest,
                                public ::testing::WithParamInterface<DragCase> {};

// Pressed on slot 8, dragged to slot 10 (offset 10); the controller connects;
// then on to slot 12 and released.
TEST_P(DragAtTheConnectionTest, EndsWhereItIsUnlessTheControllerAllowsIt) {
    const DragCase& c = GetParam();
    record(0).Editable = c.eventId;
    Press(1000);  // leaves the start screen
    Release(1000);
    SendMove(SlotPoint(1001), Qt::NoButton);
    Press(8);
    ASSERT_EQ(window().flgMoveChannel, 1);
    DragTo(10);
    ASSERT_EQ(record(0).SegmentDistribution, 3210);

    auto controller = StartController();
    ASSERT_TRUE(WaitUntilTakenOver());
    EXPECT_EQ(window().flgMoveChannel, c.goesOn ? 1 : 0);
    EXPECT_EQ(SlotColour(200), c.goesOn ? kDimmedDataSpace : kDataSpace)
        << "the map shows a drag only while there is one";
    DragTo(12);
    Release(12);
    EXPECT_EQ(record(0).SegmentDistribution, c.goesOn ? 3212 : 3210);
    EXPECT_EQ(SlotColour(200), kDataSpace);

    // The controller's own channel 3 at offset 16, dragged by one slot: its
    // notifications are the first the controller reads unless channel 0's
    // came before them.
    ASSERT_TRUE(controller->Send("AddChannel:3,4,3216,0,0,0,0,1,0,16,5*"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list().ListCount() == 11; }));
    Press(16);
    DragTo(17);
    Release(17);
    const QByteArray expected = QByteArray(c.goesOn ? "SetEventID:7*SetChannelSD:0,3212*" : "") +
                                "SetEventID:5*SetChannelSD:3,3217*";
    EXPECT_EQ(controller->ReadCommands(static_cast<int>(expected.count('*'))), expected);
}

INSTANTIATE_TEST_SUITE_P(Drags, DragAtTheConnectionTest, ::testing::ValuesIn(kDragCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// An edit in the list.

struct EditCase {
    const char* name;
    const char* typed;     // into channel 0's "SD" cell
    bool returnFirst;      // committed before the controller connects, its message still open
    bool leavesMeanwhile;  // the controller goes while the message is open
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
const EditCase kEditCases[] = {
    {"EndedByTheConnectionWithItsMessage", "3200", false, false},
    {"EndedByTheConnectionWithoutAMessage", "3216", false, false},
    {"ItsMessageOpenWhenTheControllerConnects", "3200", true, false},
    {"TheControllerGoesWhileTheMessageIsOpen", "3200", false, true},
};

class EditAtTheConnectionTest : public TakeoverTest,
                                public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditAtTheConnectionTest, EndsAndIsAnsweredBeforeTheFirstCommand) {
    const EditCase& c = GetParam();
    const int32_t typed = QString::fromLatin1(c.typed).toInt();
    const bool message = typed == 3200;  // offset 0
    std::unique_ptr<Controller> controller;
    bool heldWhileOpen = false;
    AnsweredMessageBoxes boxes([&] {
        if (!controller) {
            controller = StartController();
            ASSERT_TRUE(WaitUntilTakenOver());
        }
        ASSERT_TRUE(controller->Send(kTakeOver));
        // The window has the commands and runs none while the message is
        // open; behind it the buttons are the controller's already.
        heldWhileOpen = HoldsText() && list().ListCount() == 10 && SlotColour(100) != kErrorRed &&
                        record(0).SegmentDistribution == typed && record(0).Editable == 0 &&
                        !window().AddChannelButton()->Enabled();
        if (c.leavesMeanwhile) {
            controller->Disconnect();
            // The window has read the controller's end, and holds it too.
            heldWhileOpen =
                heldWhileOpen &&
                QTest::qWaitFor([this] { return !window().IPCSocket1()->IsConnected(); }) &&
                window().Title() == kRemoteTitle;
        }
    });

    ClickRow(2, 2);
    ASSERT_TRUE(Editor());
    QTest::keyClicks(Editor(), QString::fromLatin1(c.typed));
    if (c.returnFirst) QTest::keyClick(Editor(), Qt::Key_Return);
    if (!controller) {
        controller = StartController();
        // Taken over, or the message of the commit that ended answered already.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window().Title() == kRemoteTitle || !boxes.Shown().isEmpty(); }));
    }
    // The edit has ended, committed to the user's own channel.
    EXPECT_FALSE(list().ActiveCell().IsOpen());
    if (!message) {
        EXPECT_EQ(record(0).SegmentDistribution, typed);
        ASSERT_TRUE(controller->Send(kTakeOver));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return list().ListCount() == 1; }));
    EXPECT_EQ(boxes.Shown(), message ? QStringList{kZeroOffsetMessage} : QStringList());
    EXPECT_EQ(heldWhileOpen, message);
    EXPECT_EQ(record(0).SegmentDistribution, 3208);
    EXPECT_EQ(record(0).Editable, 7);
    if (c.leavesMeanwhile) {
        // Its commands ran, then its end: the marks went with it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window().Title() == kLocalTitle; }));
        EXPECT_TRUE(list().Enabled());
        EXPECT_NE(SlotColour(100), kErrorRed);
    } else {
        // The commit's redraw came before the commands: their marks stay.
        const QImage map = GrabMap();
        for (int slot : {100, 101, 102}) EXPECT_EQ(SlotCellColor(map, slot), kErrorRed) << slot;
        EXPECT_FALSE(list().ActiveCell().IsOpen());
        Leave(*controller);
    }

    // Nothing of the edit is left to be stored at the user's next click.
    EXPECT_FALSE(list().ActiveCell().IsOpen());
    ClickRow(0, 3);
    EXPECT_EQ(record(0).SegmentDistribution, 3208);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditAtTheConnectionTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A value menu (the real one) over the list.

struct MenuCase {
    const char* name;
    int row;            // whose value menu is open
    const char* typed;  // into that row's value cell before the menu ("" for no edit)
    const char* item;   // what the user picks where the menu showed it
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }
const MenuCase kMenuCases[] = {
    {"TransportProtocolMenu", 3, "", "1 - Pushed Protocol"},
    {"MenuOverTheEditOfItsRow", 3, "5", "1 - Pushed Protocol"},
    {"CalculatorItemOfTheSDRow", 2, "", "Segment Distribution Calculator"},
};

// The program's own menus while it lives, in place of the seam's chooser.
class RealMenus {
public:
    RealMenus() : outer_(Listbox::SetContextualMenuChooser({})) {}
    ~RealMenus() { Listbox::SetContextualMenuChooser(outer_); }
    RealMenus(const RealMenus&) = delete;
    RealMenus& operator=(const RealMenus&) = delete;

private:
    Listbox::MenuChooser outer_;
};

class MenuAtTheConnectionTest : public TakeoverTest,
                                public ::testing::WithParamInterface<MenuCase> {
    RealMenus realMenus_;
};

TEST_P(MenuAtTheConnectionTest, ClosesWithNothingChosen) {
    const MenuCase& c = GetParam();
    const QString item = QString::fromLatin1(c.item);
    const int32_t typed = QString::fromLatin1(c.typed).toInt();
    if (typed != 0) {
        ClickRow(c.row, 2);
        QTest::keyClicks(Editor(), QString::fromLatin1(c.typed));
    }
    std::unique_ptr<Controller> controller;
    bool closedByTheConnection = false;
    Channel atTheConnection;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || controller) return;
        ASSERT_TRUE(menu->actions().size() > 0);
        controller = StartController();
        ASSERT_TRUE(WaitUntilTakenOver());
        closedByTheConnection = !QApplication::activePopupWidget();
        atTheConnection = record(0);
        ASSERT_TRUE(controller->Send("AddChannel:0,4,3208,0,0,0,0,1,0,16,7*"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list().ListCount() == 11; }));
        // The user picks the item, should the menu still show it.
        if (QApplication::activePopupWidget() == menu)
            for (QAction* action : menu->actions())
                if (action->text() == item) {
                    const QPoint at = menu->actionGeometry(action).center();
                    QTest::mouseMove(menu, at);
                    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                }
    });
    poll.start(10);
    RightClick(c.row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller && !QApplication::activePopupWidget(); }));
    poll.stop();

    EXPECT_TRUE(closedByTheConnection);
    EXPECT_EQ(atTheConnection.TransportProtocol, typed) << "an edit ended, committed";
    EXPECT_FALSE(list().ActiveCell().IsOpen());
    EXPECT_FALSE(SDCalc::Exists());

    // The user's first click once the controller has gone stores nothing.
    Leave(*controller);
    ClickRow(0, 3);
    EXPECT_EQ(record(0).TransportProtocol, 0);
    EXPECT_EQ(record(0).SegmentDistribution, 3208);
    EXPECT_FALSE(SDCalc::Exists());
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuAtTheConnectionTest, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A bus pop-up's list, open when the controller connects: it closes, and the
// user's pick no longer reaches the pop-up.
TEST_F(TakeoverTest, ABusPopupsListClosesUnchosen) {
    PopupMenu* popup = window().SubFrameModePopup();
    const int row = popup->ListIndex();
    QTest::mouseClick(popup, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QWidget* shown = QApplication::activePopupWidget();
    auto controller = StartController();
    ASSERT_TRUE(WaitUntilTakenOver());
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_FALSE(shown->isVisible());
    if (QApplication::activePopupWidget() == shown) {
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Return);
    }
    EXPECT_EQ(popup->ListIndex(), row);
}

// ---------------------------------------------------------------------------
// The calculator, open when the controller connects.

// Its "Accept" writes into the list, which is the controller's now: it waits,
// with the code, until the controller has gone.
TEST_F(TakeoverTest, TheCalculatorAcceptsOnlyOnceTheControllerHasGone) {
    TestSeams::Current().ChooseInMenus([](MenuItem& menu, QPoint) { return menu.Item(0); });
    ClickRow(2, 1);
    RightClick(2);
    ASSERT_TRUE(SDCalc::Exists());
    SDCalc& calc = SDCalc::Instance();
    calc.SegmentIntervalPopup()->SetListIndex(14);  // interval 32
    const QString code = calc.SegmentDistributionEditField()->Text();
    ASSERT_EQ(code, QString::number(Module1::CalculateSegmentDistribution(8, 32)));

    auto controller = StartController();
    ASSERT_TRUE(WaitUntilTakenOver());
    EXPECT_FALSE(calc.AcceptButton()->Enabled());
    QTest::mouseClick(calc.AcceptButton(), Qt::LeftButton);
    ASSERT_TRUE(SDCalc::Exists());
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), code);
    EXPECT_FALSE(list().ActiveCell().IsOpen());
    ASSERT_TRUE(controller->Send("AddChannel:1,4,3216,0,0,0,0,1,0,16,7*"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list().ListCount() == 11; }));
    Leave(*controller);

    ClickRow(0, 3);
    EXPECT_EQ(record(0).SegmentDistribution, 3208);
    ASSERT_TRUE(calc.AcceptButton()->Enabled());
    QTest::mouseClick(calc.AcceptButton(), Qt::LeftButton);
    ASSERT_EQ(list().EditedRow(), 2);
    EXPECT_EQ(Editor()->text(), code);
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(record(0).SegmentDistribution, code.toInt());
}
}  // namespace
