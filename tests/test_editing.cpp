// Editing channel parameters in place, and the value menus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "BusConfiguration.h"
#include "ChannelListFixture.h"
#include "ChannelParameters.h"
#include "Label.h"
#include "MapGeometry.h"
#include "MenuItem.h"
#include "Module1.h"
#include "PopupMenu.h"
#include "RemoteController.h"
#include "SDCalc.h"
#include "TestSeams.h"
#include "Text.h"
#include "TextField.h"

// Readable texts in failure messages.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {
const QString kZeroOffsetMessage = QStringLiteral(
    "Error: the segment offset is equal to 0.  The segment distribution value is not valid.");

class EditingTest : public ChannelListFixture {
protected:
    void SetUp() override {
        ChannelListFixture::SetUp();
        AddChannels(1);               // channel 0, row 0
        list().SetExpanded(0, true);  // its parameter rows 1..9
        // Focus moves as with real input only in the active window.
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    QLineEdit* Editor() { return list().ActiveCell().Widget(); }

    // Types a value into a parameter row's value cell and presses Return.
    void Commit(int row, const QString& text) {
        ClickRow(row, 2);
        ASSERT_TRUE(Editor()) << "no editor on row " << row;
        Editor()->selectAll();
        QTest::keyClicks(Editor(), text);
        QTest::keyClick(Editor(), Qt::Key_Return);
        ASSERT_FALSE(list().ActiveCell().IsOpen());
    }

    // How a contextual click reaches the program: through the window, where
    // Qt moves the focus, picks the widget under the pointer and raises the
    // context menu event itself; or press, release, then the context menu
    // event, each to the widget under the pointer.
    enum class Delivery { ThroughTheWindow, PressReleaseThenMenu };
    static const char* Named(Delivery delivery) {
        return delivery == Delivery::ThroughTheWindow ? "through the window"
                                                      : "press, release, then the menu";
    }

    // A contextual click on a point of the list's viewport; returns the item
    // texts offered and picks the item with text `choose` (none when empty).
    // `whileOpen` runs while the menu is open.
    QStringList ContextMenu(QPoint inViewport, const QString& choose = QString(),
                            Delivery delivery = Delivery::PressReleaseThenMenu,
                            const std::function<void()>& whileOpen = nullptr) {
        QStringList offered;
        TestSeams::Current().ChooseInMenus([&](MenuItem& menu, QPoint) -> MenuItem* {
            MenuItem* chosen = nullptr;
            for (int i = 0; i < menu.Count(); ++i) {
                offered << menu.Item(i)->Text;
                if (menu.Item(i)->Text == choose) chosen = menu.Item(i);
            }
            if (whileOpen) whileOpen();
            return chosen;
        });
        QWidget* window = list().window();
        const QPoint inWindow = list().viewport()->mapTo(window, inViewport);
        if (delivery == Delivery::ThroughTheWindow) {
            QTest::mousePress(window->windowHandle(), Qt::RightButton, {}, inWindow);
            QTest::mouseRelease(window->windowHandle(), Qt::RightButton, {}, inWindow);
        } else {
            QWidget* under = window->childAt(inWindow);
            EXPECT_TRUE(under);
            if (!under) return offered;
            const QPoint at = under->mapFrom(window, inWindow);
            QTest::mousePress(under, Qt::RightButton, {}, at);
            QTest::mouseRelease(under, Qt::RightButton, {}, at);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, under->mapToGlobal(at));
            QCoreApplication::sendEvent(under, &event);
        }
        return offered;
    }
    QStringList ContextMenuOnRow(int row, const QString& choose = QString()) {
        return ContextMenu(InViewport(row, 1), choose);
    }
};
}  // namespace

TEST_F(EditingTest, ClickInTheValueColumnOfAParameterRowOpensItsEditor) {
    ClickRow(3, 1);
    EXPECT_FALSE(list().ActiveCell().IsOpen()) << "label column";
    ClickRow(0, 2);
    EXPECT_FALSE(list().ActiveCell().IsOpen()) << "channel row";
    ClickRow(3, 2);
    ASSERT_TRUE(list().ActiveCell().IsOpen());
    EXPECT_EQ(list().CellType(3, 2), 3);
    EXPECT_EQ(list().ListIndex(), 3) << "the click also selects the row";
    ClickRow(4, 1);
    EXPECT_FALSE(list().ActiveCell().IsOpen()) << "a click elsewhere ends the edit";
    EXPECT_EQ(list().CellType(4, 2), 0);
}

TEST_F(EditingTest, SegmentLengthCommitRecomputesRatesAndRedraws) {
    record(0).SegmentDistribution = 3208;
    window().flgStartScreen = 1;
    Commit(1, "4");
    EXPECT_EQ(record(0).SegmentLength, 4);
    EXPECT_EQ(list().Cell(0, 2), "48kHz");
    EXPECT_EQ(list().Cell(0, 3), "768kbps");
    EXPECT_EQ(GrabMap(), window().ChannelSlotBuffer.Image());
    // Slots 8 to 11 now belong to channel 0 in the map.
    for (int slot = 8; slot < 12; ++slot) EXPECT_EQ(Module1::SuperFrameSlot[slot], 0) << slot;
    EXPECT_EQ(PixelColor(GrabMap(), 7 * 8 + 2, 2), window().ColorMap[0]);
}

TEST_F(EditingTest, SegmentDistributionCommitsAndTheZeroOffsetMessage) {
    record(0).SegmentLength = 4;
    struct Case {
        const char* typed;
        int32_t stored;
        bool message;
    };
    for (const Case c : {Case{"3104", 3104, true}, Case{"3105", 3105, false}, Case{"0", 0, false},
                         Case{"5000", 5000, true}, Case{"abc", 0, false}}) {
        SCOPED_TRACE(c.typed);
        RecordedMessages().clear();
        Commit(2, QString::fromLatin1(c.typed));
        EXPECT_EQ(record(0).SegmentDistribution, c.stored) << c.typed;
        EXPECT_EQ(RecordedMessages(), c.message ? QStringList{kZeroOffsetMessage} : QStringList())
            << c.typed;
        EXPECT_EQ(window().iSegmentLength, 4);
    }
    // The stored code is what the rates show, message or not.
    Commit(2, "3104");
    EXPECT_EQ(list().Cell(0, 2), "192kHz");
}

TEST_F(EditingTest, EachParameterRowWritesItsOwnField) {
    Commit(3, "2");
    Commit(4, "1");
    Commit(5, "11");
    Commit(6, "1");
    Commit(7, "1");   // CL
    Commit(8, "3");   // DT
    Commit(9, "16");  // DL
    const Channel& c = record(0);
    EXPECT_EQ(c.TransportProtocol, 2);
    EXPECT_EQ(c.FrequencyLocked, 1);
    EXPECT_EQ(c.PresenceRate, 11);
    EXPECT_EQ(c.AuxFormat, 1);
    EXPECT_EQ(c.ChannelLink, 1);
    EXPECT_EQ(c.DataType, 3);
    EXPECT_EQ(c.DataLength, 16);
    // Collapsing and expanding again shows the stored numbers.
    list().SetExpanded(0, false);
    list().SetExpanded(0, true);
    EXPECT_EQ(list().Cell(8, 2), "3");
    EXPECT_EQ(list().Cell(7, 2), "1");
}

TEST_F(EditingTest, EscapeAbandonsTheEdit) {
    ClickRow(3, 2);
    QTest::keyClicks(Editor(), "7");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_EQ(record(0).TransportProtocol, 0);
    EXPECT_FALSE(list().ActiveCell().IsOpen());
}

TEST_F(EditingTest, ValueMenusOfferTheirItems) {
    const QStringList expected[10] = {
        {},
        {"1 to 31 slots"},
        {"Segment Distribution Calculator"},
        {"0 - Isochronous Protocol", "1 - Pushed Protocol", "2 - Pulled Protocol",
         "3 - Locked Protocol", "4 - Asynchronous Protocol / Simplex",
         "5 - Asynchronous Protocol / half-duplex", "6 - Extended Asynchronous Protocol / Simplex",
         "7 - Extended Asynchronous Protocol / half-duplex", "14 - User Defined Protocol 1",
         "15 - User Defined Protocol 2"},
        {"0 - Frequency unlocked", "1 - Frequency locked"},
        {"0 - Not Indicated", "1 - 12kHz",    "2 - 24kHz",     "3 - 48kHz",     "4 - 96kHz",
         "5 - 192kHz",        "6 - 384kHz",   "7 - 768kHz",    "9 - 11.025kHz", "10 - 22.05kHz",
         "11 - 44.1kHz",      "12 - 88.2kHz", "13 - 176.4kHz", "14 - 352.8kHz", "15 - 705.6kHz",
         "16 - 4kHz",         "17 - 8kHz",    "18 - 16kHz",    "19 - 32kHz",    "20 - 64kHz",
         "21 - 128kHz",       "22 - 256kHz",  "23 - 512kHz"},
        {"0 - Not applicable", "1 - IEC60958 Tunneling"},
        {"0 - Channel not linked", "1 - Channel linked"},
        {"0 - Not Indicated", "1 - LPCM audio", "2 - IEC61937 Compressed audio",
         "3 - Packed PDM audio"},
        {"0 - Not Indicated", "1 to 31 slots respectively"},
    };
    for (int row = 1; row <= 9; ++row) EXPECT_EQ(ContextMenuOnRow(row), expected[row]) << row;
    EXPECT_TRUE(ContextMenuOnRow(0).isEmpty()) << "channel row";
    EXPECT_TRUE(ContextMenu(QPoint(20, 270)).isEmpty()) << "below the last row";
}

// A contextual click anywhere on the row being edited, its editor included,
// keeps the edit with its half-typed text until the chosen code replaces it.
TEST_F(EditingTest, ChoosingACodeWritesItIntoTheOpenEditor) {
    struct Case {
        int row;
        int column;  // where the contextual click lands on the row
        const char* item;
        const char* written;
    };
    const Case cases[] = {
        {5, 2, "9 - 11.025kHz", "9"},     {3, 1, "14 - User Defined Protocol 1", "14"},
        {5, 0, "0 - Not Indicated", "0"}, {8, 2, "0 - Not Indicated", "0"},
        {9, 3, "0 - Not Indicated", "0"}, {7, 2, "1 - Channel linked", "1"},
    };
    for (const Delivery delivery : {Delivery::PressReleaseThenMenu, Delivery::ThroughTheWindow}) {
        for (const Case c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.item << ", column " << c.column << ", " << Named(delivery));
            ClickRow(c.row, 2);
            ASSERT_TRUE(Editor());
            QLineEdit* editor = Editor();
            QTest::keyClicks(editor, "12");
            ASSERT_EQ(QApplication::focusWidget(), editor);
            const Channel before = record(0);
            bool editedWhileOpen = false;
            const QStringList offered = ContextMenu(
                InViewport(c.row, c.column), QString::fromLatin1(c.item), delivery, [&] {
                    editedWhileOpen = list().ActiveCell().Widget() == editor &&
                                      editor->text() == "12" &&
                                      record(0).PresenceRate == before.PresenceRate &&
                                      record(0).TransportProtocol == before.TransportProtocol;
                });
            EXPECT_TRUE(offered.contains(QString::fromLatin1(c.item)));
            EXPECT_TRUE(editedWhileOpen) << "the menu came up over the untouched edit";
            ASSERT_EQ(list().ActiveCell().Widget(), editor);
            EXPECT_EQ(editor->text(), c.written);
            EXPECT_EQ(QApplication::focusWidget(), editor);
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_FALSE(list().ActiveCell().IsOpen());
        }
    }
    EXPECT_EQ(record(0).PresenceRate, 0);
    EXPECT_EQ(record(0).TransportProtocol, 14);
    EXPECT_EQ(record(0).ChannelLink, 1);
    EXPECT_EQ(record(0).DataType, 0);
}

// A contextual click on another row ends the edit in progress, which stores
// its text, and selects that row; a code chosen from its menu goes into its
// own value cell, opened for it. The same on a channel row or another
// channel's row, which offer no menu.
TEST_F(EditingTest, AContextualClickOnAnotherRowEndsTheEdit) {
    AddChannels(1);  // channel 1, row 10
    for (const Delivery delivery : {Delivery::PressReleaseThenMenu, Delivery::ThroughTheWindow}) {
        SCOPED_TRACE(Named(delivery));
        record(0).TransportProtocol = 0;
        ClickRow(5, 2);  // PR
        QTest::keyClicks(Editor(), "5");
        bool endedBeforeTheMenu = false;
        const QStringList offered =
            ContextMenu(InViewport(3, 1), "1 - Pushed Protocol", delivery, [&] {  // TP
                endedBeforeTheMenu = !list().ActiveCell().IsOpen() && record(0).PresenceRate == 5 &&
                                     list().ListIndex() == 3;
            });
        EXPECT_EQ(offered.value(1), "1 - Pushed Protocol");
        EXPECT_TRUE(endedBeforeTheMenu) << "the edit ended, the row under the click is selected";
        EXPECT_EQ(list().Cell(5, 2), "5");
        ASSERT_EQ(list().EditedRow(), 3) << "TP's value cell is open for the code";
        EXPECT_EQ(Editor()->text(), "1");
        EXPECT_EQ(record(0).TransportProtocol, 0) << "stored when that edit ends";
        QTest::keyClick(Editor(), Qt::Key_Return);
        EXPECT_EQ(record(0).TransportProtocol, 1);
        EXPECT_EQ(record(0).PresenceRate, 5);

        for (int row : {0, 10}) {  // channel rows: no menu, the edit ends all the same
            SCOPED_TRACE(testing::Message() << "channel row " << row);
            ClickRow(4, 2);
            QTest::keyClicks(Editor(), "1");
            EXPECT_TRUE(ContextMenu(InViewport(row, 1), QString(), delivery).isEmpty());
            EXPECT_FALSE(list().ActiveCell().IsOpen()) << row;
            EXPECT_EQ(list().ListIndex(), row);
            EXPECT_TRUE(KillEnabled()) << "a channel row is selected";
            EXPECT_EQ(record(0).FrequencyLocked, 1);
            record(0).FrequencyLocked = 0;
        }
    }
}

namespace {
// A contextual click whose menu is the program's real one, chosen from by
// the mouse or the keyboard as a user does.
class RealMenuTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        outer_ = Listbox::SetContextualMenuChooser({});
    }
    void TearDown() override {
        Listbox::SetContextualMenuChooser(outer_);
        EditingTest::TearDown();
    }

    enum class Choice { Mouse, Keyboard };
    // Right-clicks the row's label and chooses the item in the menu that shows.
    void ChooseFromMenu(int row, const QString& item, Choice by) {
        bool chose = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chose) return;
            chose = true;
            const QList<QAction*> actions = menu->actions();
            int index = 0;
            while (index < actions.size() && actions[index]->text() != item) ++index;
            ASSERT_LT(index, actions.size()) << item.toStdString();
            if (by == Choice::Mouse) {
                const QPoint at = menu->actionGeometry(actions[index]).center();
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            } else {
                for (int k = 0; k <= index; ++k) QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        poll.start(10);
        QWidget* window = list().window();
        const QPoint inWindow = list().viewport()->mapTo(window, InViewport(row, 1));
        QTest::mousePress(window->windowHandle(), Qt::RightButton, {}, inWindow);
        QTest::mouseRelease(window->windowHandle(), Qt::RightButton, {}, inWindow);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chose && !QApplication::activePopupWidget(); }));
    }

    Listbox::MenuChooser outer_;
};
}  // namespace

TEST_F(RealMenuTest, MouseAndKeyboardChooseAlike) {
    for (const Choice by : {Choice::Mouse, Choice::Keyboard}) {
        SCOPED_TRACE(by == Choice::Mouse ? "mouse" : "keyboard");
        record(0).TransportProtocol = 0;
        ClickRow(5, 2);  // PR
        QTest::keyClicks(Editor(), "5");
        ChooseFromMenu(3, "1 - Pushed Protocol", by);  // TP
        EXPECT_EQ(record(0).PresenceRate, 5);
        ASSERT_EQ(list().EditedRow(), 3);
        EXPECT_EQ(Editor()->text(), "1");
        QTest::keyClick(Editor(), Qt::Key_Return);
        EXPECT_EQ(record(0).TransportProtocol, 1);
        EXPECT_EQ(list().Cell(3, 2), "1");

        // On the row being edited the code goes into its edit.
        ClickRow(3, 2);
        QTest::keyClicks(Editor(), "7");
        ChooseFromMenu(3, "2 - Pulled Protocol", by);
        ASSERT_EQ(list().EditedRow(), 3);
        EXPECT_EQ(Editor()->text(), "2");
        QTest::keyClick(Editor(), Qt::Key_Return);
        EXPECT_EQ(record(0).TransportProtocol, 2);
    }
}

// Rows changed while the menu was open (a controller's commands): the row the
// menu was built for no longer takes a code.
TEST_F(EditingTest, AMenuChoiceAfterTheRowsChangedWritesNowhereElse) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"row 3 became a channel row",
         [this] {
             list().SetExpanded(0, false);
             AddChannels(3);
         }},
        {"row 3 is another channel's other parameter",
         [this] {
             list().SetExpanded(0, false);
             AddChannels(1);
             list().SetExpanded(1, true);  // row 3 is channel 1's "SD"
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClickRow(0);
        Click(window().ClearAllChannels());
        AddChannels(1);
        list().SetExpanded(0, true);
        ASSERT_FALSE(list().ActiveCell().IsOpen());
        const QStringList before = Column(2);
        ContextMenu(InViewport(3, 1), "2 - Pulled Protocol", Delivery::PressReleaseThenMenu,
                    c.change);
        EXPECT_FALSE(list().ActiveCell().IsOpen());
        for (int row = 0; row < list().ListCount(); ++row)
            EXPECT_NE(list().Cell(row, 2), "2") << row;
        EXPECT_EQ(record(0).TransportProtocol, 0);
        EXPECT_EQ(record(1).SegmentDistribution, 0);
    }
    // Rows rebuilt alike: the choice opens the remembered row's value cell.
    Click(window().ClearAllChannels());
    AddChannels(1);
    list().SetExpanded(0, true);
    ContextMenu(InViewport(3, 1), "2 - Pulled Protocol", Delivery::ThroughTheWindow, [this] {
        list().SetExpanded(0, false);
        list().SetExpanded(0, true);
    });
    ASSERT_TRUE(list().ActiveCell().IsOpen());
    EXPECT_EQ(Editor()->text(), "2");
}

// Ctrl+C and Ctrl+M in a cell editor, as X11 delivers them (with "\x03" and
// "\r" as their text), neither end nor change the edit; Ctrl+C copies.
TEST_F(EditingTest, CtrlKeysInTheCellEditorAreNotReturn) {
    ClickRow(5, 2);
    QLineEdit* editor = Editor();
    QTest::keyClicks(editor, "11");
    editor->selectAll();
    QApplication::clipboard()->clear();
    for (const auto& [key, text] : {std::pair{Qt::Key_C, "\x03"}, std::pair{Qt::Key_M, "\r"}}) {
        QTest::sendKeyEvent(QTest::Click, editor, key, QString::fromLatin1(text),
                            Qt::ControlModifier);
        ASSERT_EQ(Editor(), editor);
        EXPECT_EQ(editor->text(), "11");
    }
    EXPECT_EQ(QApplication::clipboard()->text(), "11");
    EXPECT_EQ(record(0).PresenceRate, 0);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(record(0).PresenceRate, 11);
}

TEST_F(EditingTest, InformativeItemsWriteNothingButLeaveTheStartScreen) {
    ClickRow(1, 2);
    Editor()->setText("5");
    EXPECT_EQ(window().flgStartScreen, 0);
    ContextMenuOnRow(1, "1 to 31 slots");
    EXPECT_EQ(Editor()->text(), "5");
    EXPECT_EQ(window().flgStartScreen, 1);
    QTest::keyClick(Editor(), Qt::Key_Escape);
    ContextMenuOnRow(9, "1 to 31 slots respectively");
    EXPECT_FALSE(list().ActiveCell().IsOpen());
}

TEST_F(EditingTest, ACodeChosenWithoutAnEditorOpensTheRowsValueCell) {
    ASSERT_FALSE(list().ActiveCell().IsOpen());
    ContextMenuOnRow(3, "2 - Pulled Protocol");
    ASSERT_TRUE(list().ActiveCell().IsOpen());
    EXPECT_EQ(Editor()->text(), "2");
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(record(0).TransportProtocol, 2);
}

TEST_F(EditingTest, TheCalculatorItemShowsTheCalculator) {
    ClickRow(2, 1);
    ContextMenuOnRow(2, "Segment Distribution Calculator");
    ASSERT_TRUE(SDCalc::Exists());
    EXPECT_TRUE(SDCalc::Instance().isVisible());
    SDCalc::Instance().close();
}

namespace {
// Channel 0 (SD 3208, SL 4) expanded at row 0, channel 1 (SD 3216) expanded
// below it at row 10: their "SD" rows are 2 and 12.
class CalculatorFromTheListTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        record(0).SegmentDistribution = 3208;  // interval 128, offset 8
        record(0).SegmentLength = 4;
        AddChannels(1);
        record(1).SegmentDistribution = 3216;  // interval 128, offset 16
        record(1).SegmentLength = 4;
        list().SetExpanded(0, false);
        list().SetExpanded(0, true);
        list().SetExpanded(10, true);
        ASSERT_EQ(list().Cell(2, 2), "3208");
        ASSERT_EQ(list().Cell(12, 2), "3216");
    }
    void TearDown() override {
        if (SDCalc::Exists()) SDCalc::Instance().Close();
        QCoreApplication::processEvents();
        EditingTest::TearDown();
    }
    SDCalc& OpenFromRow(int row) {
        ContextMenuOnRow(row, "Segment Distribution Calculator");
        EXPECT_TRUE(SDCalc::Exists());
        return SDCalc::Instance();
    }
    void Accept(SDCalc& calc) { QTest::mouseClick(calc.AcceptButton(), Qt::LeftButton); }
    static void Type(TextField* field, const QString& text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    static constexpr int kInterval32Row = 14;
    static constexpr int kInterval768Row = 1;
};
}  // namespace

// What was typed into the "SD" cell is stored before the calculator reads it.
TEST_F(CalculatorFromTheListTest, StartsFromTheCodeTypedIntoTheRow) {
    ClickRow(2, 2);
    QTest::keyClicks(Editor(), "3224");  // interval 128, offset 24
    SDCalc& calc = OpenFromRow(2);
    EXPECT_EQ(record(0).SegmentDistribution, 3224);
    EXPECT_EQ(list().Cell(2, 2), "3224");
    EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "24");
    EXPECT_EQ(calc.SegmentIntervalPopup()->Text(), "128");
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "3224");
}

// The calculator works on the "SD" row whose menu opened it, not on the row
// whose edit was in progress.
TEST_F(CalculatorFromTheListTest, WorksOnTheRowItWasOpenedOn) {
    ClickRow(2, 2);  // channel 0's "SD" cell open
    SDCalc& calc = OpenFromRow(12);
    EXPECT_FALSE(list().ActiveCell().IsOpen() && list().EditedRow() == 2);
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "3216");
    EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "16");
    calc.SegmentIntervalPopup()->SetListIndex(kInterval32Row);
    // The user clicks elsewhere in the list meanwhile: the code still goes
    // where the calculator came from.
    ClickRow(5, 1);
    Accept(calc);
    ASSERT_EQ(list().EditedRow(), 12);
    EXPECT_EQ(list().ListIndex(), 12);
    EXPECT_EQ(Editor()->text(), "3120");
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(record(1).SegmentDistribution, 3120);
    EXPECT_EQ(record(0).SegmentDistribution, 3208);
    EXPECT_EQ(list().Cell(2, 2), "3208");

    // Rows above it come and go: still that channel's row.
    SDCalc& again = OpenFromRow(12);
    list().SetExpanded(0, false);  // channel 1's "SD" row is now row 3
    again.SegmentIntervalPopup()->SetListIndex(kInterval768Row);
    Accept(again);
    ASSERT_EQ(list().EditedRow(), 3);
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(record(1).SegmentDistribution, Module1::CalculateSegmentDistribution(16, 768));

    // Its row collapsed: the code goes straight into the channel, and no
    // cell of another channel changes.
    SDCalc& third = OpenFromRow(3);
    third.SegmentIntervalPopup()->SetListIndex(kInterval32Row);
    list().SetExpanded(1, false);
    const QStringList before = Column(2);
    Accept(third);
    EXPECT_FALSE(list().ActiveCell().IsOpen());
    EXPECT_EQ(record(1).SegmentDistribution, Module1::CalculateSegmentDistribution(16, 32));
    EXPECT_EQ(record(0).SegmentDistribution, 3208);
    EXPECT_EQ(Column(2), QStringList({"48kHz", "192kHz"}));
    EXPECT_EQ(before.value(0), "48kHz");
}

// With another row's edit in progress the menu of the "SD" row still opens
// the calculator on that row's code, and "Accept" reaches the channel.
TEST_F(CalculatorFromTheListTest, AnEditOnAnotherRowEndsFirst) {
    ClickRow(1, 2);  // SL
    QTest::keyClicks(Editor(), "5");
    SDCalc& calc = OpenFromRow(2);
    EXPECT_EQ(record(0).SegmentLength, 5);
    EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "8");
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "3208");
    calc.SegmentIntervalPopup()->SetListIndex(kInterval32Row);
    Accept(calc);
    ASSERT_EQ(list().EditedRow(), 2);
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(record(0).SegmentDistribution, 3112);
}

// However an edit ends, the cell shows what the record holds.
TEST_F(CalculatorFromTheListTest, AfterAnEditTheCellShowsTheRecord) {
    SDCalc& calc = OpenFromRow(2);
    calc.SegmentIntervalPopup()->SetListIndex(kInterval768Row);
    Accept(calc);
    ASSERT_EQ(list().EditedRow(), 2);
    EXPECT_EQ(Editor()->text(), "264");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(list().ActiveCell().IsOpen());
    EXPECT_EQ(record(0).SegmentDistribution, 3208);
    EXPECT_EQ(list().Cell(2, 2), "3208");
    EXPECT_EQ(list().Cell(0, 2), "48kHz");

    // A code from a value menu, abandoned; typed texts, committed.
    ContextMenuOnRow(3, "2 - Pulled Protocol");
    ASSERT_EQ(list().EditedRow(), 3);
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_EQ(list().Cell(3, 2), "0");
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case c : {Case{"007", "7"}, Case{"abc", "0"}, Case{"99999999999", "1215752191"},
                         Case{" 12", "12"}}) {
        Commit(9, QString::fromLatin1(c.typed));
        EXPECT_EQ(list().Cell(9, 2), c.shown) << c.typed;
        EXPECT_EQ(CStr(record(0).DataLength), c.shown) << c.typed;
    }
}

// On a fresh window the commits draw on the control space it opened with,
// and leave it in the slot map for the redraws that do not rebuild it.
TEST_F(EditingTest, CommitsOnAFreshWindowShowTheControlSpace) {
    Commit(1, "4");
    ExpectOpeningControlSpace(GrabMap(), 20);
    Commit(2, "3208");  // interval 128, offset 8
    QImage map = GrabMap();
    ExpectOpeningControlSpace(map, 20);
    EXPECT_EQ(SlotCellColor(map, 8), window().ColorMap[0]);
    EXPECT_EQ(SlotCellColor(map, 12), RGB(200, 200, 200));

    // A press on the channel's second segment starts no drag; its release
    // redraws the control space from the slot map.
    Canvas* canvas = window().DrawZone();
    const QPoint secondSegment(7 * (136 % 96) + 4, 18 * (136 / 96) + 9);
    QTest::mousePress(canvas, Qt::LeftButton, {}, secondSegment);
    ASSERT_EQ(window().flgMoveChannel, 0);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, secondSegment);
    map = GrabMap();
    ExpectOpeningControlSpace(map, 20);
    EXPECT_EQ(SlotCellColor(map, 136), window().ColorMap[0]);
}

namespace {
// Channel rows listed by a file load or a controller, whose positions the
// list has not recorded yet (no BuildRowID since).
class UnrecordedRowsTest : public EditingTest {
protected:
    // Saves channels 0 to 4 and loads them again: rows 0 to 4, collapsed.
    void LoadFiveChannels() {
        AddChannels(4);
        for (int id = 0; id < 5; ++id) record(id).PresenceRate = 10 + id;
        const QString path = folder_.filePath(QStringLiteral("five.cfg"));
        ChooseFileInDialogs(path);
        ASSERT_TRUE(window()._FileSaveBusConfiguration_Action());
        ASSERT_TRUE(window()._FileLoadBusConfiguration_Action());
        ChooseFileInDialogs(QString());
        ASSERT_EQ(Column(0), QStringList({"0", "1", "2", "3", "4"}));
        for (int id = 0; id < 5; ++id) ASSERT_EQ(record(id).RowID, -1) << id;
    }
    using StoredValues = std::vector<BusConfigFormat::ChannelValues>;
    StoredValues Values() {
        StoredValues values;
        for (int id = 0; id < 256; ++id)
            values.push_back(BusConfigFormat::ChannelValues::Of(record(id)));
        return values;
    }
    QTemporaryDir folder_;
};

const QStringList kSegmentLengthMenu = {"1 to 31 slots"};
}  // namespace

TEST_F(UnrecordedRowsTest, ChannelRowsOfAFileLoadOfferNoMenu) {
    LoadFiveChannels();
    for (int row = 0; row < 5; ++row) EXPECT_EQ(ContextMenuOnRow(row), QStringList()) << row;

    // Expanding a row records the positions: its parameter rows offer theirs.
    ClickTriangle(2);
    ASSERT_EQ(list().ListCount(), 14);
    EXPECT_EQ(ContextMenuOnRow(3), kSegmentLengthMenu);
    EXPECT_EQ(ContextMenuOnRow(7).value(1), "1 - 12kHz") << "PR";
    for (int row : {0, 1, 2, 12, 13}) EXPECT_EQ(ContextMenuOnRow(row), QStringList()) << row;
}

TEST_F(UnrecordedRowsTest, ChannelRowsOfAControllerOfferNoMenu) {
    {
        auto controller = ConnectController();
        ASSERT_TRUE(controller);
        ASSERT_TRUE(
            controller->Send("ClearAllChannels:*AddChannel:5,4,3208,0,0,0,0,1,0,16,7*"
                             "AddChannel:6,4,3209,0,0,0,0,1,0,16,7*"
                             "AddChannel:7,4,3210,0,0,0,0,1,0,16,7*"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list().ListCount() == 3; }));
        controller->Disconnect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list().Enabled(); }));
    }
    for (int row = 0; row < 3; ++row) EXPECT_EQ(ContextMenuOnRow(row), QStringList()) << row;
    ClickTriangle(0);
    EXPECT_EQ(ContextMenuOnRow(1), kSegmentLengthMenu);
}

// No user input opens an editor on such a row today; the list's EditCell, as
// the calculator uses it, can. Ending that edit stores nothing anywhere.
TEST_F(UnrecordedRowsTest, AnEditEndedOnAnUnrecordedRowStoresNothing) {
    LoadFiveChannels();
    const StoredValues before = Values();
    for (int row = 0; row < 5; ++row) {
        list().SetCellType(row, 2, 3);
        list().EditCell(row, 2);
        ASSERT_TRUE(Editor()) << row;
        QTest::keyClicks(Editor(), "9");
        QTest::keyClick(Editor(), Qt::Key_Return);
        ASSERT_FALSE(list().ActiveCell().IsOpen());
        EXPECT_TRUE(Values() == before) << "row " << row;
    }
}

namespace {
// What channel `id`'s record holds, parameter by parameter in the list's order.
QStringList RecordValues(const Channel& channel) {
    QStringList values;
    for (const ChannelParameter& parameter : kChannelParameters)
        values << CStr(channel.*parameter.Field);
    return values;
}

// A controller lists channel 0 a second time while its first row is expanded.
class ListedTwiceTest : public EditingTest {
protected:
    QStringList ValuesBelow(int channelRow) {
        QStringList values;
        for (int k = 1; k <= kChannelParameterCount; ++k) values << list().Cell(channelRow + k, 2);
        return values;
    }
    void ListAgainByAController(const QByteArray& addChannel) {
        auto controller = ConnectController();
        ASSERT_TRUE(controller);
        const int rows = list().ListCount();
        ASSERT_TRUE(controller->Send(addChannel));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list().ListCount() == rows + 1; }));
        controller->Disconnect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list().Enabled(); }));
    }
};
}  // namespace

// The expanded rows show what the controller stored, and an edit through
// either listing stores into the channel, which both listings then show.
TEST_F(ListedTwiceTest, EveryRowOfTheChannelShowsAndEditsIt) {
    Commit(1, "4");
    Commit(2, "3208");  // interval 128, offset 8
    ASSERT_EQ(list().Cell(0, 2), "48kHz");
    // SL 2, SD 3140 (interval 64, offset 4), TP 1, FL 1, PR 11, AF 1, DT 2, CL 1, DL 16.
    ListAgainByAController("AddChannel:0,2,3140,1,1,11,1,2,1,16,7*");
    EXPECT_EQ(ValuesBelow(0), QStringList({"2", "3140", "1", "1", "11", "1", "1", "2", "16"}));
    EXPECT_EQ(ValuesBelow(0), RecordValues(record(0)));
    for (int row : {0, 10}) {
        EXPECT_EQ(list().Cell(row, 2), "96kHz") << row;
        EXPECT_EQ(list().Cell(row, 3), "768kbps") << row;
    }

    ClickTriangle(10);  // the second listing's rows too
    ASSERT_EQ(list().ListCount(), 20);
    EXPECT_EQ(ValuesBelow(10), RecordValues(record(0)));
    struct Case {
        const char* what;
        int row;
        const char* typed;
        int32_t Channel::*field;
        int32_t stored;
        const char* bandwidth;
    };
    const Case cases[] = {
        {"SL through the first listing", 1, "3", &Channel::SegmentLength, 3, "1152kbps"},
        {"SD through the second listing", 12, "3108", &Channel::SegmentDistribution, 3108,
         "2304kbps"},  // interval 32, offset 4: 192 kHz
        {"DL through the second listing", 19, "8", &Channel::DataLength, 8, "2304kbps"},
        {"CL through the first listing", 7, "0", &Channel::ChannelLink, 0, "2304kbps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Commit(c.row, QString::fromLatin1(c.typed));
        EXPECT_EQ(record(0).*c.field, c.stored);
        EXPECT_EQ(ValuesBelow(0), RecordValues(record(0)));
        EXPECT_EQ(ValuesBelow(10), RecordValues(record(0)));
        EXPECT_EQ(list().Cell(0, 3), list().Cell(10, 3));
        EXPECT_EQ(list().Cell(10, 3), c.bandwidth);
    }

    // Saved as stored.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("twice.cfg"));
    ChooseFileInDialogs(path);
    QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GT(lines.size(), 8);
    EXPECT_EQ(lines[6].trimmed(), "3108") << "channel 0's SD";
    EXPECT_EQ(lines[7].trimmed(), "3") << "channel 0's SL";

    // Each listing's parameter rows offer their menus; no channel row's
    // figure opens an editor.
    EXPECT_EQ(ContextMenuOnRow(3).value(2), "2 - Pulled Protocol");
    EXPECT_EQ(ContextMenuOnRow(13).value(2), "2 - Pulled Protocol");
    for (int row : {0, 10}) {
        ClickRow(row, 2);
        EXPECT_FALSE(list().ActiveCell().IsOpen()) << row;
    }

    // A code chosen from the second listing's menu, the calculator opened on
    // its "SD" row, a drag in the map: the channel takes each, and both
    // listings show it.
    ContextMenuOnRow(13, "2 - Pulled Protocol");
    ASSERT_EQ(list().EditedRow(), 13);
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(record(0).TransportProtocol, 2);
    EXPECT_EQ(ValuesBelow(0), RecordValues(record(0)));

    ContextMenuOnRow(12, "Segment Distribution Calculator");
    ASSERT_TRUE(SDCalc::Exists());
    SDCalc& calc = SDCalc::Instance();
    ASSERT_EQ(calc.SegmentDistributionEditField()->Text(), "3108");
    calc.SegmentIntervalPopup()->SetListIndex(13);  // interval 64
    QTest::mouseClick(calc.AcceptButton(), Qt::LeftButton);
    ASSERT_EQ(list().EditedRow(), 12);
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(record(0).SegmentDistribution, Module1::CalculateSegmentDistribution(4, 64));
    EXPECT_EQ(ValuesBelow(0), RecordValues(record(0)));
    EXPECT_EQ(ValuesBelow(10), RecordValues(record(0)));

    Canvas* canvas = window().DrawZone();
    auto slotPoint = [](int slot) {
        return MapGeometry::CellRect(MapGeometry::SlotColumn(slot), MapGeometry::SlotRow(slot))
            .center();
    };
    QTest::mouseClick(canvas, Qt::LeftButton, {}, slotPoint(1000));  // leaves the start picture
    QTest::mousePress(canvas, Qt::LeftButton, {}, slotPoint(4));
    ASSERT_EQ(window().flgMoveChannel, 1);
    QMouseEvent move(QEvent::MouseMove, QPointF(slotPoint(6)),
                     canvas->mapToGlobal(QPointF(slotPoint(6))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, slotPoint(6));
    EXPECT_EQ(record(0).SegmentDistribution, Module1::CalculateSegmentDistribution(6, 64));
    EXPECT_EQ(ValuesBelow(0), RecordValues(record(0)));
    EXPECT_EQ(ValuesBelow(10), RecordValues(record(0)));

    // Killed through its recorded row, the channel is free; the other row
    // still names it and shows the freed record.
    ClickRow(10);
    ASSERT_TRUE(KillEnabled());
    Click(window().RemoveChannelButton());
    ASSERT_EQ(list().ListCount(), 10);
    EXPECT_EQ(record(0).Status, 0);
    EXPECT_EQ(ValuesBelow(0), QStringList(kChannelParameterCount, QStringLiteral("0")));
    EXPECT_EQ(list().Cell(0, 2), "0kHz");
}

// "Accept" waits while a controller is connected (the list is the
// controller's then); the controller lists channel 0 anew before it goes.
// "Accept" then stores nothing into the new channel and says why; the cell
// shows what the new channel holds.
TEST_F(CalculatorFromTheListTest, AcceptAfterAControllerReplacedItsChannelStoresNothing) {
    SDCalc& calc = OpenFromRow(2);
    calc.SegmentIntervalPopup()->SetListIndex(kInterval32Row);
    auto controller = ConnectController();
    ASSERT_TRUE(controller);
    EXPECT_FALSE(calc.AcceptButton()->isEnabled());
    Accept(calc);
    EXPECT_FALSE(list().ActiveCell().IsOpen()) << "no editor in the controller's list";
    ASSERT_TRUE(controller->Send("AddChannel:0,4,3216,0,0,0,0,1,0,16,7*"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list().ListCount() == 21; }));
    controller->Disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list().Enabled(); }));
    ASSERT_TRUE(calc.AcceptButton()->isEnabled());
    Accept(calc);
    EXPECT_FALSE(list().ActiveCell().IsOpen());
    EXPECT_EQ(record(0).SegmentDistribution, 3216);
    EXPECT_EQ(list().Cell(2, 2), "3216");
    EXPECT_EQ(RecordedMessages(),
              QStringList{QStringLiteral("Error: Channel 0 was removed or replaced since the "
                                         "calculator was opened on it.  The segment "
                                         "distribution 3112 was not written.")});
}

namespace {
const QString kChannelGoneError = QStringLiteral(
    "Error: Channel 0 was removed or replaced since the calculator was opened on it.  The "
    "segment distribution 3112 was not written.");

class CalculatorChannelTest;
// Something the user or a controller does while the calculator is open on
// channel 0's "SD" row, and whether channel 0 goes with it (freed, or listed
// anew under its ID).
struct ChannelPath {
    const char* name;
    std::function<void(CalculatorChannelTest&)> act;
    bool channelGoes;
};
void PrintTo(const ChannelPath& path, std::ostream* os) { *os << path.name; }

class CalculatorChannelTest : public CalculatorFromTheListTest,
                              public testing::WithParamInterface<ChannelPath> {
public:
    void KillRow(int row) {
        ClickRow(row);
        ASSERT_TRUE(KillEnabled());
        Click(window().RemoveChannelButton());
    }
    void ClearAll() { Click(window().ClearAllChannels()); }
    // "Add channel", then its row expanded.
    void AddAndExpand() {
        AddChannels(1);
        ClickTriangle(list().ListCount() - 1);
    }
    void CollapseAndExpand(int row) {
        ClickTriangle(row);
        ClickTriangle(row);
    }
    void ByController(const QByteArray& batch) {
        auto controller = ConnectController();
        ASSERT_TRUE(controller);
        ASSERT_TRUE(controller->Send(batch));
        ASSERT_TRUE(controller->SendSentinel());
        controller->Disconnect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list().Enabled(); }));
    }
    // Ctrl+L pressed in the calculator: the configuration saved before, or a
    // cancelled dialog.
    void LoadInTheCalculator(bool cancel) {
        const QString path = folder_.filePath(QStringLiteral("both.cfg"));
        ChooseFileInDialogs(path);
        QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
        ChooseFileInDialogs(cancel ? QString() : path);
        SDCalc& calc = SDCalc::Instance();
        calc.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
        QTest::keyClick(calc.windowHandle(), Qt::Key_L, Qt::ControlModifier);
        ChooseFileInDialogs(QString());
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        if (!cancel) ClickTriangle(0);  // the loaded rows come collapsed
    }
    // The "SD" row of the first expanded row that names `id`; -1 for none.
    int SDRowOf(int id) {
        for (int row = 0; row < list().ListCount(); ++row)
            if (list().Cell(row, 0) == QString::number(id) && list().Expanded(row)) return row + 2;
        return -1;
    }

    QTemporaryDir folder_;
};
}  // namespace

// "Accept" writes into the channel whose "SD" row opened the calculator, as
// long as that channel is listed; once it is freed or listed anew, even
// under the same ID, "Accept" writes nowhere and says why.
TEST_P(CalculatorChannelTest, AcceptWritesOnlyIntoItsOwnChannel) {
    SDCalc& calc = OpenFromRow(2);
    calc.SegmentIntervalPopup()->SetListIndex(kInterval32Row);
    ASSERT_EQ(calc.SegmentDistributionEditField()->Text(), "3112");
    GetParam().act(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(SDCalc::Exists());
    const int sdRow = SDRowOf(0);
    ASSERT_GE(sdRow, 0) << "channel 0's \"SD\" row shows";
    const int32_t before = record(0).SegmentDistribution;
    RecordedMessages().clear();
    Accept(calc);
    EXPECT_FALSE(SDCalc::Exists());
    if (GetParam().channelGoes) {
        EXPECT_EQ(RecordedMessages(), QStringList{kChannelGoneError});
        EXPECT_FALSE(list().ActiveCell().IsOpen());
    } else {
        EXPECT_TRUE(RecordedMessages().isEmpty());
        ASSERT_EQ(list().EditedRow(), sdRow);
        EXPECT_EQ(Editor()->text(), "3112");
        QTest::keyClick(Editor(), Qt::Key_Return);
    }
    EXPECT_EQ(record(0).SegmentDistribution, GetParam().channelGoes ? before : 3112);
    EXPECT_EQ(list().Cell(sdRow, 2), CStr(record(0).SegmentDistribution));
    for (int row = 0; row < list().ListCount(); ++row) {
        if (row != sdRow) {
            EXPECT_NE(list().Cell(row, 2), "3112") << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CalculatorChannelTest,
    testing::Values(
        ChannelPath{"KillChannelThenAddAgain",
                    [](CalculatorChannelTest& t) {
                        t.KillRow(0);
                        t.AddAndExpand();  // channel 0 again, below channel 1
                    },
                    true},
        ChannelPath{"ClearAllChannelsThenAddAgain",
                    [](CalculatorChannelTest& t) {
                        t.ClearAll();
                        t.AddAndExpand();
                    },
                    true},
        ChannelPath{"FileLoad", [](CalculatorChannelTest& t) { t.LoadInTheCalculator(false); },
                    true},
        ChannelPath{"RemoteClearAllChannelsThenAddAgain",
                    [](CalculatorChannelTest& t) {
                        t.ByController("ClearAllChannels:*");
                        t.AddAndExpand();
                    },
                    true},
        ChannelPath{"RemoteAddChannelForItsId",
                    [](CalculatorChannelTest& t) {
                        t.ByController("AddChannel:0,4,3216,0,0,0,0,1,0,16,7*");
                    },
                    true},
        // Its channel stays.
        ChannelPath{"AddAnotherChannel", [](CalculatorChannelTest& t) { t.AddAndExpand(); }, false},
        ChannelPath{"KillAnotherChannel", [](CalculatorChannelTest& t) { t.KillRow(10); }, false},
        ChannelPath{"CollapseAndExpandItsRow",
                    [](CalculatorChannelTest& t) { t.CollapseAndExpand(0); }, false},
        ChannelPath{"CancelledFileLoad",
                    [](CalculatorChannelTest& t) { t.LoadInTheCalculator(true); }, false},
        ChannelPath{"RemoteAddChannelForAnotherId",
                    [](CalculatorChannelTest& t) {
                        t.ByController("AddChannel:5,4,3216,0,0,0,0,1,0,16,7*");
                    },
                    false}),
    [](const testing::TestParamInfo<ChannelPath>& info) { return std::string(info.param.name); });

// With its channel's row collapsed, "Accept" stores the code into the channel
// at once, as a commit of its "SD" cell does.
TEST_F(CalculatorFromTheListTest, AcceptStoresIntoACollapsedChannel) {
    struct Case {
        const char* what;
        const char* offset;
        int32_t code;
        QStringList messages;
    };
    const Case cases[] = {
        {"offset 8", "8", 3112, {}},
        {"offset 0", "0", 3104, {kZeroOffsetMessage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!list().Expanded(0)) ClickTriangle(0);
        SDCalc& calc = OpenFromRow(2);
        calc.SegmentIntervalPopup()->SetListIndex(kInterval32Row);
        Type(calc.SegmentOffsetEditField(), QString::fromLatin1(c.offset));
        ClickTriangle(0);  // channel 0 collapsed; channel 1 is row 1 now
        window().flgStartScreen = 1;
        RecordedMessages().clear();
        Accept(calc);
        EXPECT_FALSE(SDCalc::Exists());
        EXPECT_FALSE(list().ActiveCell().IsOpen());
        EXPECT_EQ(RecordedMessages(), c.messages);
        EXPECT_EQ(record(0).SegmentDistribution, c.code);
        EXPECT_EQ(record(1).SegmentDistribution, 3216);
        EXPECT_EQ(list().Cell(0, 2), "192kHz");
        EXPECT_EQ(list().Cell(0, 3), "3072kbps");
        // Its segments every 32 slots in the map (none over the control space).
        if (c.messages.isEmpty()) {
            const int slot = 32 * 3 + std::atoi(c.offset);
            EXPECT_EQ(Module1::SuperFrameSlot[slot], 0) << slot;
            EXPECT_EQ(SlotCellColor(GrabMap(), slot), window().ColorMap[0]) << slot;
        }
        EXPECT_EQ(window().iSegmentLength, 4);
        ClickTriangle(0);
        EXPECT_EQ(list().Cell(2, 2), CStr(c.code));
    }
}

// When the bus changes under the calculator (a file loaded from it, a
// controller's commands), its rates follow; its interval, offset and code stay.
TEST_F(CalculatorFromTheListTest, RatesFollowTheBusUnderTheCalculator) {
    SDCalc& calc = OpenFromRow(2);  // interval 128: "48" kHz
    PopupMenu* rates = calc.ChannelRatePopup();
    ASSERT_EQ(rates->Text(), "48");
    calc.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
    calc.SegmentOffsetEditField()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calc.SegmentOffsetEditField()->hasFocus(); }));
    Type(calc.SegmentOffsetEditField(), QStringLiteral("9"));
    QTest::keyClick(calc.SegmentOffsetEditField(), Qt::Key_Tab);
    ASSERT_EQ(calc.SegmentDistributionEditField()->Text(), "3209");

    // Root frequency row 2 (22.5792 MHz) from a file.
    BusConfigFormat::BusConfiguration config;
    config.SubFrameModeRow = 19;
    config.ClockGearRow = 10;
    config.RootFrequencyRow = 2;
    config.Channels[0].Values = {1, 3208, 4, 0, 0, 0, 0, 0, 0, 0};
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("root2.cfg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BusConfigFormat::Serialize(config).join('\n').toUtf8() + '\n');
    file.close();

    struct Step {
        const char* what;
        std::function<void()> change;
        const char* row0;
        const char* row12;  // interval 128
        const char* row18;
    };
    std::unique_ptr<Controller> controller;
    auto send = [&](const QByteArray& command) {
        ASSERT_TRUE(controller->Send(command));
        ASSERT_TRUE(controller->SendSentinel());
    };
    const Step steps[] = {
        {"Ctrl+L in the calculator, root frequency row 2",
         [&] {
             ChooseFileInDialogs(path);
             calc.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
             QTest::keyClick(calc.windowHandle(), Qt::Key_L, Qt::ControlModifier);
             ChooseFileInDialogs(QString());
             ASSERT_EQ(window().BusFrequencyText()->Text(), "22.579");
             controller = ConnectController();
             ASSERT_TRUE(controller);
         },
         "3.675", "44.1", "2822.4"},
        {"SetClockGear:9", [&] { send("SetClockGear:9*"); }, "1.8375", "22.05", "1411.2"},
        {"SetRootFrequency:1", [&] { send("SetRootFrequency:1*"); }, "2", "24", "1536"},
        {"SetSubFrameMode:3", [&] { send("SetSubFrameMode:3*"); }, "2", "24", "1536"},
        {"SetClockGear:10", [&] { send("SetClockGear:10*"); }, "4", "48", "3072"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(SDCalc::Exists());
        ASSERT_EQ(rates->ListCount(), 19);
        EXPECT_EQ(rates->List(0), step.row0);
        EXPECT_EQ(rates->List(12), step.row12);
        EXPECT_EQ(rates->List(18), step.row18);
        EXPECT_EQ(rates->ListIndex(), 12);
        EXPECT_EQ(rates->Text(), step.row12);
        EXPECT_EQ(calc.SegmentIntervalPopup()->ListIndex(), 12);
        EXPECT_EQ(calc.SegmentIntervalPopup()->Text(), "128");
        EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "9");
        EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "3209");
        EXPECT_EQ(calc.SDHexText()->Text(), "0xC89");
        // Every rate still shows whole in the pop-up.
        const QFontMetrics metrics(rates->font());
        for (int k = 0; k < rates->ListCount(); ++k)
            EXPECT_LE(metrics.horizontalAdvance(rates->List(k)), rates->TextRoom()) << k;
    }
    EXPECT_EQ(rates->font(), calc.SegmentIntervalPopup()->font()) << "back at 24.576 MHz";
    EXPECT_TRUE(RecordedMessages().isEmpty());
}
