// The segment distribution calculator, driven through its real window and
// the main window's channel list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <climits>
#include <memory>
#include <ostream>
#include <vector>

#include "Label.h"
#include "Listbox.h"
#include "Main.h"
#include "Module1.h"
#include "MsgBox.h"
#include "PopupMenu.h"
#include "PushButton.h"
#include "RemoteController.h"
#include "SDCalc.h"
#include "Separator.h"
#include "TestSeams.h"
#include "TestSupport.h"
#include "TextField.h"

// Readable texts in failure messages.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {
// Tests compare recorded messages with this exact text, so any change to the calculator's wording
// must be made here as well. Return gives this message when the interval is missing or is not
// larger than the main window's segment length.
const QString kLengthError =
    QStringLiteral("Error: The Segment Interval is smaller than the Segment Length");

// Interval rows in pop-up order.
const char* const kIntervals[] = {"1536", "768", "384", "192", "96", "48", "24", "12", "6", "3",
                                  "512",  "256", "128", "64",  "32", "16", "8",  "4",  "2"};
// Index into kIntervals, counting from 0: 1536, 768, 384, 192, 96, 48, 24, 12, 6, 3, 512, 256,
// 128, 64 and then 32 at index 14.
constexpr int kInterval32Row = 14;
// kIntervals[1] is "768". Offsets typed past it are brought down to 767.
constexpr int kInterval768Row = 1;

// Builds on the main-window fixture. Before each test it fixes the bus globals the calculator
// reads when it opens. After each test it closes any calculator that is still open, so no instance
// carries over to the next test.
class SDCalcTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // 24.576 MHz, gear 10, subframe mode 4 / 32.
        Module1::iRootFrequency = 24576000;
        Module1::iClockGear = 10;
        // A control size of 4 is why a calculator opened with no usable code shows offset "4", the
        // first slot after the control space.
        Module1::iControlSize = 4;
        Module1::iSubFrameLength = 32;
    }

    void TearDown() override {
        if (SDCalc::Exists()) SDCalc::Instance().Close();
        // Lets the queued events from the close run before the main window is taken down.
        QCoreApplication::processEvents();
        MainWindowTest::TearDown();
    }

    // Channel 3 with its "SL" and "SD" parameter rows below it; the "SD"
    // row (row 2) holds `code` and is selected.
    void SelectSDRow(const QString& code) {
        // Builds rows 0 to 2 and selects row 2. Tests check cells by these row numbers and by
        // column 2, the value column: Cell(1, 2) is "4" and Cell(2, 2) is the code.
        Listbox* list = window().ChannelListBox();
        list->AddFolder(QStringLiteral("3"));
        list->AddRow(QString());
        list->SetCell(1, 1, QStringLiteral("SL"));
        list->SetCell(1, 2, QStringLiteral("4"));
        list->AddRow(QString());
        list->SetCell(2, 1, QStringLiteral("SD"));
        list->SetCell(2, 2, code);
        // The calculator takes its code from the selected row, so this selection decides what it
        // opens with.
        list->SetListIndex(2);
    }

    // As the "SD" value menu opens it.
    SDCalc& Open() {
        // Instance() builds a calculator on first use and returns the same one while it exists.
        // Showing it is what the "SD" menu does.
        SDCalc::Instance().Show();
        return SDCalc::Instance();
    }

    static void Type(TextField* field, const QString& text) {
        // Selecting everything first makes the typed text replace the field's contents instead of
        // being added to them.
        field->selectAll();
        // These are real key events, so the field's own key handling runs. Typing alone never
        // commits; only Return, Enter, leaving the field or the pop-ups compute a code.
        QTest::keyClicks(field, text);
    }

    // This check and the next one are separate because a mixed state, with some pop-ups enabled
    // and some not, must fail both.
    bool BusPopupsEnabled() {
        return window().RootFrequencyPopup()->Enabled() && window().ClockGearPopup()->Enabled() &&
               window().SubFrameModePopup()->Enabled();
    }
    bool BusPopupsDisabled() {
        return !window().RootFrequencyPopup()->Enabled() && !window().ClockGearPopup()->Enabled() &&
               !window().SubFrameModePopup()->Enabled();
    }

    // Copies the rows in order, so a failure prints the two lists side by side.
    static std::vector<QString> Rows(const PopupMenu* popup) {
        std::vector<QString> rows;
        rows.reserve(static_cast<size_t>(popup->ListCount()));
        for (int k = 0; k < popup->ListCount(); ++k) rows.push_back(popup->List(k));
        return rows;
    }
};

TEST_F(SDCalcTest, WindowLayout) {
    SDCalc& calc = Open();
    EXPECT_EQ(calc.Title(), "Segment Distribution Calculator");
    EXPECT_EQ(calc.Width(), 300);
    EXPECT_EQ(calc.Height(), 281);
    EXPECT_TRUE(calc.isVisible());
    EXPECT_FALSE(calc.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(calc.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(calc.windowFlags() & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes are what make the window fixed-size.
    EXPECT_EQ(calc.minimumSize(), calc.maximumSize()) << "not resizeable";

    struct Expected {
        const char* name;
        const char* kind;
        int left, top, width, height;
        const char* text;
    };
    // Listed in creation order, because Controls() is compared index by index. A null text means
    // the control's text is not checked.
    const Expected controls[] = {
        {"ChannelRatePopup", "PopupMenu", 165, 14, 115, 28, nullptr},
        {"StaticText1", "Label", 20, 13, 133, 24, "Channel Rate (kHz)"},
        {"StaticText2", "Label", 20, 71, 110, 24, "Segment Offset"},
        {"StaticText3", "Label", 20, 101, 110, 24, "Segment Interval"},
        {"Separator1", "Separator", 20, 48, 260, 11, nullptr},
        {"SegmentOffsetEditField", "TextField", 165, 72, 115, 20, nullptr},
        {"SegmentIntervalPopup", "PopupMenu", 165, 102, 115, 28, nullptr},
        {"Separator2", "Separator", 20, 137, 260, 11, nullptr},
        {"StaticText4", "Label", 20, 160, 139, 24, "Segment Distribution"},
        {"SegmentDistributionEditField", "TextField", 165, 161, 115, 20, "0"},
        {"AcceptButton", "PushButton", 103, 240, 94, 28, "Accept"},
        {"SDHexText", "Label", 165, 185, 115, 20, "0x0"},
        {"SDBinText", "Label", 165, 208, 115, 20, "0b0"},
    };
    // Fatal here, so the loop below never indexes past either list.
    ASSERT_EQ(calc.Controls().size(), std::size(controls));
    for (size_t i = 0; i < std::size(controls); ++i) {
        const Expected& e = controls[i];
        Control* c = calc.Controls()[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(c->Name(), e.name) << "creation order";
        // Compares Qt's meta-object class name of each control's widget, so a wrapper's widget
        // class must keep that name.
        EXPECT_EQ(c->Widget()->metaObject()->className(), QString::fromLatin1(e.kind));
        EXPECT_EQ(QRect(c->Left(), c->Top(), c->Width(), c->Height()),
                  QRect(e.left, e.top, e.width, e.height));
        EXPECT_TRUE(c->Enabled());
        if (!e.text) continue;
        QString text;
        // At most one of these casts succeeds. A control of another kind leaves text empty, which
        // fails when a text is expected.
        if (auto* label = dynamic_cast<Label*>(c)) text = label->Text();
        if (auto* field = dynamic_cast<TextField*>(c)) text = field->Text();
        if (auto* button = dynamic_cast<PushButton*>(c)) text = button->text();
        EXPECT_EQ(text, e.text);
    }

    // Tab walks the focusable controls in creation order, starting over.
    QWidget* const order[] = {calc.ChannelRatePopup(), calc.SegmentOffsetEditField(),
                              calc.SegmentIntervalPopup(), calc.SegmentDistributionEditField(),
                              calc.AcceptButton()};
    // The walk starts at the rate pop-up and keeps only widgets that accept Tab. The limit of 40
    // steps stops the loop if fewer than five focusable widgets are ever found.
    constexpr size_t kFocusable = std::size(order);
    std::vector<QWidget*> tabbed;
    QWidget* w = calc.ChannelRatePopup();
    for (int step = 0; step < 40 && tabbed.size() < kFocusable; ++step) {
        w = w->nextInFocusChain();
        if (w->focusPolicy() & Qt::TabFocus) tabbed.push_back(w);
    }
    ASSERT_EQ(tabbed.size(), kFocusable);
    // The first widget found is the one after the start, so tabbed[i] matches order[i + 1].
    // tabbed[4] must be order[0], the rate pop-up itself, which shows that the chain wraps around.
    for (size_t i = 0; i < kFocusable; ++i) EXPECT_EQ(tabbed[i], order[(i + 1) % kFocusable]);
}

TEST_F(SDCalcTest, RateRowsFollowTheBus) {
    SDCalc& calc = Open();
    const std::vector<QString> gear10 = {"4",   "8",    "16",   "32",   "64",  "128", "256",
                                         "512", "1024", "2048", "12",   "24",  "48",  "96",
                                         "192", "384",  "768",  "1536", "3072"};
    // Each rate pairs with the interval on the same row, and their product is the same on every
    // row at gear 10. For example, 4 × 1536, 12 × 512 and 3072 × 2 are all 6144.
    EXPECT_EQ(Rows(calc.ChannelRatePopup()), gear10);
    EXPECT_EQ(Rows(calc.SegmentIntervalPopup()),
              std::vector<QString>(std::begin(kIntervals), std::end(kIntervals)));
    // Rows are built when the calculator opens, and reopening while it is open returns it
    // unchanged, so it must close before the gear change can take effect.
    calc.Close();

    Module1::iClockGear = 9;
    const std::vector<QString> gear9 = {"2",   "4",   "8",    "16",  "32",  "64", "128",
                                        "256", "512", "1024", "6",   "12",  "24", "48",
                                        "96",  "192", "384",  "768", "1536"};
    // Gear 9 halves every row: 4 becomes 2 and 3072 becomes 1536.
    EXPECT_EQ(Rows(Open().ChannelRatePopup()), gear9);
}

// Invalid bus settings give whatever the formula gives, without harm; the
// intervals do not depend on the bus.
TEST_F(SDCalcTest, RateRowsForOddBusSettings) {
    // Row 0 is the smallest rate and row 18 the largest. These two ends are enough to show how the
    // rows scale.
    struct Case {
        int32_t root, gear;
        const char* row0;
        const char* row18;
    };
    // Rates scale with the root frequency and double with each gear step. For 22579200 Hz, 4 ×
    // 22579200 / 24576000 gives 3.675. Gear 0 gives 4 / 1024 = 0.00390625, and gear 15 gives 4 ×
    // 32 = 128. Texts keep 15 significant digits.
    const Case cases[] = {
        {22579200, 10, "3.675", "2822.4"},  // not whole kHz
        {-1, 10, "-1.62760416666667e-07", "-0.000125"},
        {24576000, 0, "0.00390625", "3"},
        {24576000, 15, "128", "98304"},
        {24576000, INT_MIN, "0", "0"},
        {0, INT_MAX, "nan", "nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.root << " Hz, gear " << c.gear);
        Module1::iRootFrequency = c.root;
        Module1::iClockGear = c.gear;
        SDCalc& calc = Open();
        // Fatal, so rows 0 and 18 are only read once 19 rows are known to exist.
        ASSERT_EQ(calc.ChannelRatePopup()->ListCount(), 19);
        EXPECT_EQ(calc.ChannelRatePopup()->List(0), c.row0);
        EXPECT_EQ(calc.ChannelRatePopup()->List(18), c.row18);
        EXPECT_EQ(Rows(calc.SegmentIntervalPopup()),
                  std::vector<QString>(std::begin(kIntervals), std::end(kIntervals)));
        // Each case closes the calculator, so the next Open builds new rows from the new bus
        // values.
        calc.Close();
        QCoreApplication::processEvents();
    }
}

// Every rate the pop-up lists shows whole in the closed pop-up, at every
// valid bus setting, in the font the pop-up really draws with; where the
// rates are short the pop-up keeps the calculator's own font.
TEST_F(SDCalcTest, EveryRateShowsWhole) {
    // A selected "SD" row gives every opening the same code, 8.
    SelectSDRow(QStringLiteral("8"));
    // Tracks the smallest pixel size the rate pop-up's font takes across all 90 root and gear
    // pairs.
    int smallest = 100;
    for (int row = 1; row <= 9; ++row) {
        for (int gear = 1; gear <= 10; ++gear) {
            SCOPED_TRACE(testing::Message() << "root row " << row << ", gear " << gear);
            Module1::iRootFrequency = Module1::RootFrequencyOfRow(row);
            Module1::iClockGear = gear;
            SDCalc& calc = Open();
            PopupMenu* rates = calc.ChannelRatePopup();
            // Measures with the pop-up's own font, which it may have made smaller to fit its rows.
            // The calculator's font would not show what is really drawn.
            const QFontMetrics metrics(rates->font());
            for (int k = 0; k < rates->ListCount(); ++k)
                EXPECT_LE(metrics.horizontalAdvance(rates->List(k)), rates->TextRoom())
                    << rates->List(k).toStdString();
            smallest = std::min(smallest, QFontInfo(rates->font()).pixelSize());
            // At the default bus the rates are short, so the rate pop-up keeps the same font as
            // the interval pop-up.
            if (row == 1 && gear == 10) {
                EXPECT_EQ(rates->font(), calc.SegmentIntervalPopup()->font()) << "24.576 MHz";
            }
            calc.Close();
            QCoreApplication::processEvents();
        }
    }
    EXPECT_GE(smallest, 7) << "readable";

    // What the closed pop-up draws: the whole text, clear of the arrow.
    Module1::iRootFrequency = Module1::RootFrequencyOfRow(7);  // 25 MHz
    Module1::iClockGear = 10;
    SDCalc& calc = Open();
    PopupMenu* rates = calc.ChannelRatePopup();
    // Row 0 at 25 MHz has the longest text, 4 × 25000000 / 24576000 shown to 15 significant
    // digits. The closed pop-up must draw it whole.
    rates->SetListIndex(0);
    ASSERT_EQ(rates->Text(), "4.06901041666667");
    EXPECT_LE(QFontMetrics(rates->font()).horizontalAdvance(rates->Text()), rates->TextRoom());
}

TEST_F(SDCalcTest, OpensFromTheSelectedCode) {
    struct Case {
        const char* cell;
        const char* offset;
        int row;
        const char* code;
        const char* hex;
        const char* bin;
    };
    // Codes read back as an offset and an interval. 3209 gives interval 128 with offset 9. 3072
    // gives interval 1, which has no row, so both pop-ups stay at -1 while the code still shows.
    // Empty, zero, non-numeric, negative and too-large codes all give the no-code state.
    const Case cases[] = {
        {"8", "0", 6, "8", "0x8", "0b1000"},                   // interval 24
        {"512", "0", 0, "512", "0x200", "0b1000000000"},       // interval 1536
        {"3209", "9", 12, "3209", "0xC89", "0b110010001001"},  // interval 128, offset 9
        {"3072", "0", -1, "3072", "0xC00", "0b110000000000"},  // interval 1: no row
        // No code: the first slot after the control space.
        {"", "4", -1, "0", "0x0", "0b0"},
        {"0", "4", -1, "0", "0x0", "0b0"},
        {"abc", "4", -1, "0", "0x0", "0b0"},
        {"5000", "4", -1, "0", "0x0", "0b0"},
        {"4096", "4", -1, "0", "0x0", "0b0"},
        {"-5", "4", -1, "0", "0x0", "0b0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // Clears the rows so each case's SelectSDRow builds rows 0 to 2 again from scratch.
        window().ChannelListBox()->DeleteAllRows();
        SelectSDRow(QString::fromLatin1(c.cell));
        SDCalc& calc = Open();
        EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), c.offset);
        EXPECT_EQ(calc.SegmentIntervalPopup()->ListIndex(), c.row);
        // The rate pop-up always sits on the same row as the interval pop-up.
        EXPECT_EQ(calc.ChannelRatePopup()->ListIndex(), c.row);
        EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), c.code);
        EXPECT_EQ(calc.SDHexText()->Text(), c.hex);
        EXPECT_EQ(calc.SDBinText()->Text(), c.bin);
        calc.Close();
        QCoreApplication::processEvents();
    }
    // Row 6 of an "8" is rate 256 kHz at this bus.
    window().ChannelListBox()->DeleteAllRows();
    // Row 6 pairs 256 kHz with interval 24, and 256 × 24 is 6144.
    SelectSDRow(QStringLiteral("8"));
    SDCalc& calc = Open();
    EXPECT_EQ(calc.ChannelRatePopup()->Text(), "256");
    EXPECT_EQ(calc.SegmentIntervalPopup()->Text(), "24");

    // A picture of the window to look at.
    const QImage picture = calc.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // Saves the grabbed picture under this name through the test support code.
    KeepPicture(picture, QStringLiteral("sdcalc.png"));
}

TEST_F(SDCalcTest, NoSelectedSDRowReadsAsNoCode) {
    SelectSDRow(QStringLiteral("8"));
    // The "SL" value is not read as a code. The fields show the same no-code state as an empty
    // "SD" cell.
    window().ChannelListBox()->SetListIndex(1);  // the "SL" row, holding 4
    SDCalc& calc = Open();
    EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "4");
    EXPECT_EQ(calc.SegmentIntervalPopup()->ListIndex(), -1);
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "0");
}

TEST_F(SDCalcTest, PopupsMoveTogether) {
    SelectSDRow(QStringLiteral("512"));
    SDCalc& calc = Open();
    // The user steps the rate pop-up down by one row with the keyboard.
    QTest::keyClick(calc.ChannelRatePopup(), Qt::Key_Down);
    // Moving the rate pop-up from row 0 to row 1 brings the interval pop-up from 1536 to 768. The
    // offset stays 0, giving code 256 (0x100).
    EXPECT_EQ(calc.ChannelRatePopup()->ListIndex(), 1);
    EXPECT_EQ(calc.SegmentIntervalPopup()->ListIndex(), 1);
    EXPECT_EQ(calc.SegmentIntervalPopup()->Text(), "768");
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "256");
    EXPECT_EQ(calc.SDHexText()->Text(), "0x100");

    // And the interval pop-up; the offset is kept inside the new interval.
    Type(calc.SegmentOffsetEditField(), QStringLiteral("700"));
    // The interval change reads the typed 700, which has not been committed, and brings it down to
    // 31, one below the new interval 32. That gives code 3135, paired with rate 192 (192 × 32 =
    // 6144).
    calc.SegmentIntervalPopup()->SetListIndex(kInterval32Row);
    EXPECT_EQ(calc.ChannelRatePopup()->ListIndex(), kInterval32Row);
    EXPECT_EQ(calc.ChannelRatePopup()->Text(), "192");
    EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "31");
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "3135");
    EXPECT_EQ(calc.iSegmentInterval, 32);
    EXPECT_EQ(calc.iSegmentOffset, 31);
}

TEST_F(SDCalcTest, LeavingTheOffsetFieldKeepsItInsideTheInterval) {
    SelectSDRow(QStringLiteral("0"));
    SDCalc& calc = Open();
    calc.SegmentIntervalPopup()->SetListIndex(kInterval32Row);
    // Focus-out events only reach a widget in the active window. Without this, the Tab below might
    // not count as leaving the field.
    calc.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
    calc.SegmentOffsetEditField()->setFocus();
    // The code 3108 checked below is interval 32 with the no-code offset 4. The typed 32 is not
    // computed yet.
    Type(calc.SegmentOffsetEditField(), QStringLiteral("32"));
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "3108")
        << "typing alone computes nothing";
    // Leaving the field by Tab runs its lost-focus handling. That brings 32 down to 31 and
    // computes 3135, which is 0xC3F.
    QTest::keyClick(calc.SegmentOffsetEditField(), Qt::Key_Tab);
    EXPECT_FALSE(calc.SegmentOffsetEditField()->hasFocus());
    EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "31");
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "3135");
    EXPECT_EQ(calc.SDHexText()->Text(), "0xC3F");
    EXPECT_EQ(calc.SDBinText()->Text(), "0b110000111111");
}

TEST_F(SDCalcTest, ReturnFitsTheSegmentIntoTheInterval) {
    struct Case {
        int32_t length;
        int row;  // -1: no interval row
        const char* typed;
        Qt::Key key;
        const char* offset;
        const char* code;
        bool message;
    };
    // Return and keypad Enter act the same way. With length 4, a typed 30 becomes 28 (32 - 4), so
    // the segment ends at the interval, while 10 fits and stays. A length not below the interval,
    // or no interval at all, gives the message and resets to offset 0 and code 0. With length 0,
    // 40 becomes 32, the interval itself, for which no code exists.
    const Case cases[] = {
        {4, kInterval32Row, "30", Qt::Key_Return, "28", "3132", false},
        {4, kInterval32Row, "30", Qt::Key_Enter, "28", "3132", false},
        {4, kInterval32Row, "10", Qt::Key_Return, "10", "3114", false},
        {32, kInterval32Row, "5", Qt::Key_Return, "0", "0", true},
        {40, kInterval32Row, "5", Qt::Key_Enter, "0", "0", true},
        {0, -1, "5", Qt::Key_Return, "0", "0", true},
        {4, -1, "5", Qt::Key_Return, "0", "0", true},
        // Segment length 0 (no "SD" commit yet) lowers the offset to the
        // interval itself, where no code exists.
        {0, kInterval32Row, "40", Qt::Key_Return, "32", "0", false},
        {0, kInterval32Row, "31", Qt::Key_Return, "31", "3135", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "length " << c.length << ", row " << c.row << ", " << c.typed);
        // Messages are cleared for each case, so every case's check sees only its own message.
        RecordedMessages().clear();
        window().ChannelListBox()->DeleteAllRows();
        SelectSDRow(QStringLiteral("0"));
        // Set before the calculator opens, so the length is in place when Return is handled.
        window().iSegmentLength = c.length;
        SDCalc& calc = Open();
        calc.SegmentIntervalPopup()->SetListIndex(c.row);
        Type(calc.SegmentOffsetEditField(), QString::fromLatin1(c.typed));
        QTest::keyClick(calc.SegmentOffsetEditField(), c.key);
        EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), c.offset);
        EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), c.code);
        EXPECT_EQ(RecordedMessages(), c.message ? QStringList{kLengthError} : QStringList{});
        // The message leaves the calculator open. Only Accept or the close box end it.
        EXPECT_TRUE(SDCalc::Exists()) << "the calculator stays open";
        calc.Close();
        QCoreApplication::processEvents();
    }
}

TEST_F(SDCalcTest, OtherKeysAreTypedAsUsual) {
    // Code 3104 gives interval 32 with offset 0, and the length set below equals that interval.
    // Any key that acted like Return would therefore record the length message.
    SelectSDRow(QStringLiteral("3104"));  // interval 32, offset 0
    window().iSegmentLength = 32;
    SDCalc& calc = Open();
    TextField* offset = calc.SegmentOffsetEditField();
    // Puts the cursor after the "0", so the typed characters are added after it instead of
    // replacing it.
    offset->setCursorPosition(static_cast<int>(offset->Text().size()));
    QTest::keyClicks(offset, QStringLiteral("7a"));
    QTest::keyClick(offset, Qt::Key_Backspace);
    // Escape neither clears the field nor closes the calculator.
    QTest::keyClick(offset, Qt::Key_Escape);
    EXPECT_EQ(offset->Text(), "07");
    // The code stays at what the row gave, because no key here commits the offset.
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "3104");
    EXPECT_TRUE(RecordedMessages().isEmpty());
}

TEST_F(SDCalcTest, TypedCodeOnlyChangesTheLabels) {
    SelectSDRow(QStringLiteral("8"));
    SDCalc& calc = Open();
    TextField* code = calc.SegmentDistributionEditField();
    struct Case {
        const char* typed;
        const char* hex;
        const char* bin;
    };
    // The code field reads its leading digits: "12x" is 12 and "abc" is 0. Only the hex and binary
    // labels follow the typed code.
    const Case cases[] = {
        {"abc", "0x0", "0b0"}, {"255", "0xFF", "0b11111111"}, {"12x", "0xC", "0b1100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(code, QString::fromLatin1(c.typed));
        EXPECT_EQ(calc.SDHexText()->Text(), c.hex);
        EXPECT_EQ(calc.SDBinText()->Text(), c.bin);
    }
    EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "0");
    EXPECT_EQ(calc.SegmentIntervalPopup()->ListIndex(), 6);

    // "Accept" takes the code from the offset and the interval again.
    Type(code, QStringLiteral("abc"));
    // Accept ignores the typed "abc" and computes the code again from offset 0 and interval 24,
    // which gives 8.
    QTest::mouseClick(calc.AcceptButton(), Qt::LeftButton);
    EXPECT_EQ(EditorText(*window().ChannelListBox()), "8");
}

TEST_F(SDCalcTest, AcceptWritesTheCodeIntoTheSelectedRow) {
    SelectSDRow(QStringLiteral("0"));
    QPointer<SDCalc> calc = &Open();
    // Interval 768 with a typed 900: Accept first brings the offset down to 767, which gives 2559.
    calc->SegmentIntervalPopup()->SetListIndex(kInterval768Row);
    Type(calc->SegmentOffsetEditField(), QStringLiteral("900"));
    QTest::mouseClick(calc->AcceptButton(), Qt::LeftButton);
    EXPECT_EQ(calc->SegmentOffsetEditField()->Text(), "767");
    EXPECT_EQ(calc->SegmentDistributionEditField()->Text(), "2559");

    Listbox* list = window().ChannelListBox();
    EXPECT_EQ(list->CellType(2, 2), 3);
    // Accept opens the row's cell editor with the code in it. The cell's stored value changes only
    // when editing ends.
    ASSERT_TRUE(list->ActiveCell().IsOpen()) << "the cell's editor is open";
    EXPECT_EQ(list->EditedRow(), 2);
    EXPECT_EQ(EditorText(*list), "2559");
    // The "SL" row keeps its value.
    EXPECT_EQ(list->Cell(1, 2), "4") << "no other row is touched";
    EXPECT_FALSE(SDCalc::Exists());
    EXPECT_TRUE(BusPopupsEnabled());
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Deferred deletions are sent explicitly, so a deleteLater-style removal has happened before
    // the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(calc.isNull()) << "a closed calculator is gone";
}

// Without a selected "SD" row there is no channel for the code: nothing is
// written, the calculator says so and closes.
TEST_F(SDCalcTest, AcceptWithoutAnSDRowWritesNothing) {
    // -1 selects nothing, 0 is the channel folder and 1 is the "SL" row, so none of these is an
    // "SD" row.
    for (int selected : {-1, 0, 1}) {
        SCOPED_TRACE(testing::Message() << "selected row " << selected);
        RecordedMessages().clear();
        window().ChannelListBox()->DeleteAllRows();
        SelectSDRow(QStringLiteral("8"));
        window().ChannelListBox()->SetListIndex(selected);
        SDCalc& calc = Open();
        // The no-code offset 4 with interval 768 gives the 260 named in the expected message.
        calc.SegmentIntervalPopup()->SetListIndex(kInterval768Row);
        QTest::mouseClick(calc.AcceptButton(), Qt::LeftButton);
        Listbox* list = window().ChannelListBox();
        // All three cells keep their values, and no editor is opened on any of them.
        EXPECT_EQ(list->Cell(0, 2), "");
        EXPECT_EQ(list->Cell(1, 2), "4");
        EXPECT_EQ(list->Cell(2, 2), "8");
        EXPECT_FALSE(list->ActiveCell().IsOpen());
        EXPECT_EQ(RecordedMessages(),
                  QStringList{QStringLiteral("Error: The calculator was opened on no channel.  The "
                                             "segment distribution 260 was not written.")});
        EXPECT_FALSE(SDCalc::Exists());
        EXPECT_TRUE(BusPopupsEnabled());
        QCoreApplication::processEvents();
    }
}

// No code exists without an interval or for an offset outside it.
TEST_F(SDCalcTest, NoIntervalOrNegativeOffsetGivesNoCode) {
    SelectSDRow(QStringLiteral("0"));
    SDCalc& calc = Open();
    // With no interval row, the lost-focus handling sets the offset to -1 and the code to 0.
    calc.SegmentOffsetEditField_LostFocus();  // no interval row
    EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "-1");
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "0");

    calc.SegmentIntervalPopup()->SetListIndex(kInterval768Row);
    Type(calc.SegmentOffsetEditField(), QStringLiteral("-3"));
    // A negative offset is kept as typed, but it gives no code.
    calc.SegmentOffsetEditField_LostFocus();
    EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "-3");
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "0");
    EXPECT_EQ(calc.SDHexText()->Text(), "0x0");

    // Huge typed values and segment lengths neither overflow nor give a code.
    window().iSegmentLength = INT_MIN;
    // The largest int32 offset against the most negative segment length. The Return below must
    // leave the offset as typed and give code 0.
    Type(calc.SegmentOffsetEditField(), QStringLiteral("2147483647"));
    QTest::keyClick(calc.SegmentOffsetEditField(), Qt::Key_Return);
    EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "2147483647");
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "0");

    // Accept still fits the offset into the interval, so the result matches the 768 and 767 case
    // above.
    QTest::mouseClick(calc.AcceptButton(), Qt::LeftButton);
    EXPECT_EQ(EditorText(*window().ChannelListBox()), "2559") << "interval 768, offset 767";
}

TEST_F(SDCalcTest, BusPopupsAreDisabledWhileTheCalculatorExists) {
    SelectSDRow(QStringLiteral("8"));
    ASSERT_TRUE(BusPopupsEnabled());

    // Closed by its close box.
    SDCalc* first = &Open();
    EXPECT_TRUE(BusPopupsDisabled());
    // close() on the close box path returns true and ends the calculator at once, which hands the
    // bus pop-ups back.
    EXPECT_TRUE(first->close());
    EXPECT_FALSE(SDCalc::Exists());
    EXPECT_TRUE(BusPopupsEnabled());
    QCoreApplication::processEvents();

    // A second reference while open brings the same window forward unchanged,
    // also when another row is selected by then.
    SDCalc& calc = Open();
    EXPECT_TRUE(BusPopupsDisabled());
    Type(calc.SegmentOffsetEditField(), QStringLiteral("5"));
    calc.SegmentIntervalPopup()->SetListIndex(kInterval32Row);
    const QString code = calc.SegmentDistributionEditField()->Text();
    // Selecting row 0 does not affect the open calculator. Both a second Open and the later Accept
    // still use the row it opened on.
    window().ChannelListBox()->SetListIndex(0);
    SDCalc& again = Open();
    // Same object, with the typed offset, the interval row and the code all unchanged.
    EXPECT_EQ(&again, &calc);
    EXPECT_EQ(again.SegmentOffsetEditField()->Text(), "5");
    EXPECT_EQ(again.SegmentIntervalPopup()->ListIndex(), kInterval32Row);
    EXPECT_EQ(again.SegmentDistributionEditField()->Text(), code);
    EXPECT_TRUE(BusPopupsDisabled());

    // Closed by "Accept".
    QTest::mouseClick(calc.AcceptButton(), Qt::LeftButton);
    EXPECT_TRUE(BusPopupsEnabled());
    // Accept writes into row 2, the row the calculator opened on, even though row 0 is selected
    // now.
    ASSERT_EQ(EditorText(*window().ChannelListBox()), code) << "the row it opened on";
    // Ending the edit commits the editor's text to the cell, so the next Open reads the new code.
    window().ChannelListBox()->EndEdit();
    EXPECT_EQ(window().ChannelListBox()->Cell(2, 2), code);
    QCoreApplication::processEvents();

    // The next reference builds a fresh calculator from the cell.
    SDCalc& fresh = Open();
    // The new calculator reads the committed code back as offset 5 and interval 32.
    EXPECT_EQ(fresh.SegmentOffsetEditField()->Text(), "5");
    EXPECT_EQ(fresh.SegmentIntervalPopup()->ListIndex(), kInterval32Row);
    EXPECT_TRUE(BusPopupsDisabled());
}

// The calculator and a controller both hold the bus pop-ups; they are the
// user's again only once both have let go, in either order.
TEST_F(SDCalcTest, BusPopupsWaitForTheCalculatorAndTheController) {
    SelectSDRow(QStringLiteral("8"));
    // After disconnecting, the main window's title returns to its plain form only once events have
    // run, so this polls for it.
    auto disconnect = [this](std::unique_ptr<Controller>& controller) {
        controller->Disconnect();
        controller.reset();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window().Title() == "Veltrane"; }));
    };
    struct Case {
        const char* what;
        bool calculatorFirst;
        bool closeByAccept;
        bool calculatorLetsGoFirst;
    };
    // "Accept" waits for the controller to go: it writes into the list.
    const Case cases[] = {
        {"calculator, controller, close box, disconnect", true, false, true},
        {"calculator, controller, disconnect, Accept", true, true, false},
        {"calculator, controller, disconnect, close box", true, false, false},
        {"controller, calculator, close box, disconnect", false, false, true},
        {"controller, calculator, disconnect, Accept", false, true, false},
    };
    // Each case leaves both holders released, with the editor closed and row 2 selected again, so
    // the next case starts from the same state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Controller> controller;
        if (c.calculatorFirst) Open();
        // While connected, the controller holds the bus pop-ups and disables Accept, whichever of
        // the two came first.
        controller = ConnectController();
        ASSERT_TRUE(controller);
        if (!c.calculatorFirst) Open();
        EXPECT_TRUE(BusPopupsDisabled());
        // Accept stays disabled while a controller is connected, because it would write into the
        // list.
        EXPECT_FALSE(SDCalc::Instance().AcceptButton()->Enabled());
        auto letGoOfTheCalculator = [&] {
            if (c.closeByAccept)
                QTest::mouseClick(SDCalc::Instance().AcceptButton(), Qt::LeftButton);
            else
                SDCalc::Instance().close();
            ASSERT_FALSE(SDCalc::Exists());
        };
        if (c.calculatorLetsGoFirst) {
            letGoOfTheCalculator();
            // Closing the calculator first leaves the controller's hold in place. The title still
            // shows remote control.
            EXPECT_TRUE(BusPopupsDisabled()) << "the controller still holds them";
            EXPECT_EQ(window().Title(), "Veltrane - Remote Controlled");
            disconnect(controller);
        } else {
            disconnect(controller);
            // Once the controller is gone, Accept works again, and the channel list and add button
            // are back. The pop-ups still wait for the calculator.
            EXPECT_TRUE(SDCalc::Instance().AcceptButton()->Enabled());
            EXPECT_TRUE(BusPopupsDisabled()) << "the calculator still holds them";
            EXPECT_TRUE(window().AddChannelButton()->Enabled());
            EXPECT_TRUE(window().ChannelListBox()->Enabled());
            letGoOfTheCalculator();
        }
        EXPECT_TRUE(BusPopupsEnabled());
        // An Accept case leaves the cell editor open. Ending the edit and reselecting row 2 gives
        // the next case its "SD" row again.
        window().ChannelListBox()->EndEdit();
        window().ChannelListBox()->SetListIndex(2);
        QCoreApplication::processEvents();
    }
}

// The calculator belongs to the main window and goes with it.
TEST_F(SDCalcTest, GoesWithTheMainWindow) {
    QPointer<SDCalc> calc = &Open();
    // No events are processed in between, so the calculator must be deleted during Destroy itself.
    Main::Destroy();
    EXPECT_TRUE(calc.isNull());
    EXPECT_FALSE(SDCalc::Exists());
}

// Taking the windows down while a control that acts on losing the focus has
// it (the calculator's offset field, a cell editor of the main list, the
// subframe mode pop-up) runs no handler: none reaches a window that is going
// (the sanitizer build sees it), and nothing builds a new one.
TEST_F(SDCalcTest, NoHandlerRunsWhileTheWindowsGo) {
    SelectSDRow(QStringLiteral("3104"));
    // An open cell editor is one of the controls that acts when it loses focus.
    window().ChannelListBox()->EditCell(2, 2);
    ASSERT_TRUE(window().ChannelListBox()->ActiveCell().IsOpen());
    SDCalc& calc = Open();
    calc.activateWindow();
    // Waiting for activation gives the offset field real focus, so taking the windows down really
    // removes focus from it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
    calc.SegmentOffsetEditField()->setFocus();
    ASSERT_TRUE(calc.SegmentOffsetEditField()->hasFocus());
    // Tracks the calculator across both teardowns. It must be deleted without any handler having
    // run on it.
    QPointer<SDCalc> going = &calc;
    Main::Destroy();
    ASSERT_FALSE(Main::Exists());

    // The same with the focus on the main window's pop-up, whose leaving
    // rebuilds the slot map.
    Main& main = window();
    // The window obtained from window() after the first Destroy must become active before its
    // subframe mode pop-up can really hold the focus.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.SubFrameModePopup()->setFocus();
    ASSERT_TRUE(main.SubFrameModePopup()->hasFocus());
    Main::Destroy();
    // The calculator from the first part is gone, and no lost-focus handler built another one.
    EXPECT_TRUE(going.isNull());
    EXPECT_FALSE(Main::Exists()) << "no handler built a new main window";
    EXPECT_FALSE(SDCalc::Exists());
}

// A modal message takes the activation from the calculator while it shows;
// that is not leaving the offset field.
TEST_F(SDCalcTest, TheLengthMessageDoesNotCountAsLeavingTheField) {
    SelectSDRow(QStringLiteral("3104"));  // interval 32, offset 0
    // A length equal to the interval 32, so Return shows the length message.
    window().iSegmentLength = 32;
    SDCalc& calc = Open();
    calc.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
    calc.SegmentOffsetEditField()->setFocus();
    ASSERT_TRUE(calc.SegmentOffsetEditField()->hasFocus());

    QWidget box;  // stands in for the message box
    // The message hook shows a plain widget and activates it. This takes the activation from the
    // calculator the way a modal box would, so the offset field sees focus go.
    TestSeams::Current().OnMessage([&box](const QString&) {
        box.show();
        box.activateWindow();
        (void)QTest::qWaitForWindowActive(&box);
    });
    Type(calc.SegmentOffsetEditField(), QStringLiteral("7"));
    QTest::keyClick(calc.SegmentOffsetEditField(), Qt::Key_Return);
    // Removing the hook keeps later messages from showing the widget.
    TestSeams::Current().OnMessage(nullptr);
    // Exactly one message, so the loss of activation during the message did not run the lost-focus
    // handling a second time.
    EXPECT_EQ(RecordedMessages(), QStringList{kLengthError});
    EXPECT_TRUE(box.isActiveWindow());
    // The offset goes back to 0 and the code to 0, just as after Return without the activation
    // change.
    EXPECT_EQ(calc.SegmentOffsetEditField()->Text(), "0");
    EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), "0");
}
}  // namespace

// Under X11 a key pressed with Ctrl carries a control character as its text:
// Ctrl+C is "\x03", Ctrl+M "\r". Those are commands, never Return or Enter.
TEST_F(SDCalcTest, CtrlKeysAreNotReturnOrEnter) {
    SelectSDRow(QStringLiteral("0"));
    // Opened with no code, so the calculator has no interval row and a real Return records the
    // message.
    window().iSegmentLength = 4;  // no interval row yet: Return would show the message
    SDCalc& calc = Open();
    calc.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
    TextField* offset = calc.SegmentOffsetEditField();
    offset->setFocus();
    // Focus arrives only after the window is active, so this polls for it instead of checking
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return offset->hasFocus(); }));
    Type(offset, QStringLiteral("30"));
    const QString code = calc.SegmentDistributionEditField()->Text();
    struct Case {
        Qt::Key key;
        const char* x11Text;
    };
    // Ctrl+C, Ctrl+M and Ctrl+J carry the texts "\x03", "\r" and "\n". Each is sent once with that
    // text and once the way QTest builds the event.
    for (const Case c : {Case{Qt::Key_C, "\x03"}, Case{Qt::Key_M, "\r"}, Case{Qt::Key_J, "\n"}}) {
        SCOPED_TRACE(c.key);
        // Clearing the clipboard first means the "30" found there afterwards can only come from
        // this Ctrl+C.
        QApplication::clipboard()->clear();
        // Selecting the text gives Ctrl+C something to copy. A key that typed text would replace
        // the selection, which the check on "30" would catch.
        offset->selectAll();
        QTest::sendKeyEvent(QTest::Press, offset, c.key, QString::fromLatin1(c.x11Text),
                            Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Release, offset, c.key, QString::fromLatin1(c.x11Text),
                            Qt::ControlModifier);
        QTest::keyClick(offset, c.key, Qt::ControlModifier);  // as QTest spells it
        // The field, the code and the message list are all unchanged, so none of these keys acted
        // as Return, Enter or typed text.
        EXPECT_EQ(offset->Text(), "30");
        EXPECT_EQ(calc.SegmentDistributionEditField()->Text(), code);
        EXPECT_TRUE(RecordedMessages().isEmpty());
        if (c.key == Qt::Key_C) {
            EXPECT_EQ(QApplication::clipboard()->text(), "30") << "copied";
        }
    }
    // The real Return key still acts, and shows the field got the keys above.
    QTest::keyClick(offset, Qt::Key_Return);
    // The message, and the offset reset to 0, show that the field still had the focus during the
    // keys above.
    EXPECT_EQ(RecordedMessages(), QStringList{kLengthError});
    EXPECT_EQ(offset->Text(), "0");
}
