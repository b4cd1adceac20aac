// Start-up, the main window's state after opening and its layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "About.h"
#include "App.h"
#include "Canvas.h"
#include "ChildProcess.h"
#include "IPCSocket.h"
#include "Label.h"
#include "Listbox.h"
#include "Main.h"
#include "MenuBar1.h"
#include "Module1.h"
#include "PopupMenu.h"
#include "PushButton.h"
#include "Rectangle.h"
#include "Resources.h"
#include "Separator.h"
#include "TestSupport.h"

using AppTest = MainWindowTest;

// Every one of the 256 channel entries must exist and start zeroed, with no row.
TEST_F(AppTest, StateAfterOpening) {
    Main& m = window();
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(m.SBChannel[i]) << i;
        const Channel& c = *m.SBChannel[i];
        EXPECT_EQ(c.Status, 0);
        EXPECT_EQ(c.RowID, -1);
        // The OR is zero only when all nine fields are zero; a failure does not say which field
        // was not.
        EXPECT_EQ(c.SegmentDistribution | c.SegmentLength | c.TransportProtocol |
                      c.FrequencyLocked | c.PresenceRate | c.AuxFormat | c.ChannelLink |
                      c.DataType | c.DataLength,
                  0);
    }
    // Index 256 holds no channel, although ColorMap has an entry there, which starts black.
    EXPECT_FALSE(m.SBChannel[256]);
    EXPECT_EQ(m.ColorMap[256], RGB(0, 0, 0));
    EXPECT_EQ(m.MessageStart, -1);
    EXPECT_EQ(m.MessageLength, -1);
    EXPECT_EQ(m.MessageType, -1);
    EXPECT_EQ(m.ErrorStart, 0);
    EXPECT_EQ(m.ErrorLength, 0);
    EXPECT_EQ(m.SyncError, 0);
    EXPECT_EQ(m.flgStartScreen, 0);
    EXPECT_EQ(m.flgMoveChannel, 0);
    EXPECT_EQ(Module1::SuperFrameSlot[1536], -1);
    EXPECT_TRUE(m.isVisible());
}

TEST_F(AppTest, ColourMapFormula) {
    struct Case {
        int id;
        Color colour;
    };
    // Ids 0 and 48 share a colour, as the repeat check below requires.
    for (const Case c :
         {Case{0, RGB(155, 55, 223)}, Case{1, RGB(223, 31, 191)}, Case{2, RGB(99, 199, 159)},
          Case{48, RGB(155, 55, 223)}, Case{255, RGB(215, 79, 127)}})
        EXPECT_EQ(window().ColorMap[c.id], c.colour) << c.id;
    // The colours repeat every 48 ids. The loop stops at 207, so that i + 48 reaches 255 without
    // going past it.
    for (int i = 0; i + 48 < 256; ++i) EXPECT_EQ(window().ColorMap[i], window().ColorMap[i + 48]);
}

TEST_F(AppTest, WindowProperties) {
    EXPECT_EQ(window().Title(), "Veltrane");
    EXPECT_EQ(window().Width(), 955);
    EXPECT_EQ(window().Height(), 442);
    const QSize before = window().size();
    // A resize 100 pixels larger each way must leave the size unchanged.
    window().resize(before.width() + 100, before.height() + 100);
    EXPECT_EQ(window().size(), before) << "the window has a fixed size";
}

TEST_F(AppTest, LayoutOfTheControls) {
    struct Row {
        const char* name;
        const char* className;
        int left, top, width, height;
        const char* text;  // label or button text, nullptr when none
    };
    // The rows follow the order in which the controls are created, since controls[i] is compared
    // with rows[i].
    const Row rows[] = {
        {"ChannelListBox", "Listbox", 19, 91, 220, 290, nullptr},
        {"StaticText9", "Label", 19, 11, 100, 18, "Root frequency"},
        {"StaticText10", "Label", 285, 11, 70, 18, "Clock Gear"},
        {"StaticText11", "Label", 559, 11, 104, 18, "Subframe Mode"},
        {"AddChannelButton", "PushButton", 19, 52, 104, 28, "Add channel"},
        {"RemoveChannelButton", "PushButton", 135, 52, 104, 28, "Kill channel"},
        {"Separator1", "Separator", 19, 37, 916, 15, nullptr},
        {"RootFrequencyPopup", "PopupMenu", 127, 9, 152, 28, nullptr},
        {"ClockGearPopup", "PopupMenu", 363, 9, 190, 28, nullptr},
        {"SubFrameModePopup", "PopupMenu", 670, 9, 180, 28, nullptr},
        {"DrawZone", "Canvas", 261, 91, 674, 290, nullptr},
        {"StaticText1", "Label", 714, 58, 125, 18, "Control bandwidth :"},
        {"ControlBWText", "Label", 845, 58, 46, 18, nullptr},
        {"StaticText3", "Label", 899, 58, 36, 18, "kbps"},
        {"StaticText2", "Label", 261, 58, 150, 18, "Actual bus frequency :"},
        {"BusFrequencyText", "Label", 409, 58, 46, 18, nullptr},
        {"StaticText4", "Label", 459, 58, 36, 18, "MHz"},
        {"Rectangle1", "Rectangle", 261, 400, 6, 15, nullptr},
        {"StaticText12", "Label", 278, 399, 118, 18, "Framing Channel"},
        {"StaticText13", "Label", 416, 399, 95, 18, "Guide Channel"},
        {"Rectangle2", "Rectangle", 399, 400, 6, 15, nullptr},
        {"StaticText14", "Label", 547, 399, 117, 18, "Message Channel"},
        {"Rectangle3", "Rectangle", 530, 400, 6, 15, nullptr},
        {"StaticText15", "Label", 693, 399, 95, 18, "Data Space"},
        {"MobileSlotText", "Label", 897, 399, 38, 18, "1536"},
        {"StaticText16", "Label", 863, 399, 28, 18, "Slot"},
        {"Rectangle5", "Rectangle", 850, 399, 8, 17, nullptr},
        {"ClearAllChannels", "PushButton", 19, 394, 220, 28, "Clear All Channels"},
        {"Rectangle6", "Rectangle", 676, 400, 6, 15, nullptr},
    };
    const auto& controls = window().Controls();
    // 30 controls: the 29 rows above plus the socket at index 29, which is checked on its own
    // below.
    ASSERT_EQ(controls.size(), 30u);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        Control* control = controls[i];
        EXPECT_EQ(control->Name(), row.name) << "creation order";
        EXPECT_EQ(control->Widget()->metaObject()->className(), QByteArray(row.className));
        EXPECT_EQ(QRect(control->Left(), control->Top(), control->Width(), control->Height()),
                  QRect(row.left, row.top, row.width, row.height))
            << row.name;
        // Text is checked only for labels and buttons whose row gives one.
        if (auto* label = dynamic_cast<Label*>(control); label && row.text) {
            EXPECT_EQ(label->Text(), row.text);
        }
        if (auto* button = dynamic_cast<PushButton*>(control); button && row.text) {
            EXPECT_EQ(button->text(), row.text);
        }
        // RemoveChannelButton is the only control that starts disabled.
        EXPECT_EQ(control->Enabled(), QString(row.name) != "RemoveChannelButton") << row.name;
    }
    EXPECT_EQ(controls[29]->Name(), "IPCSocket1");
    EXPECT_EQ(window().IPCSocket1()->Path, "/tmp/testing");
}

TEST_F(AppTest, PopupRowsAndListColumns) {
    EXPECT_EQ(window().RootFrequencyPopup()->ListCount(), 16);
    EXPECT_EQ(window().ClockGearPopup()->ListCount(), 16);
    EXPECT_EQ(window().SubFrameModePopup()->ListCount(), 32);
    EXPECT_EQ(window().RootFrequencyPopup()->List(2), "2 - 22.5792 MHz");
    EXPECT_EQ(window().ClockGearPopup()->List(10), "10 - 12.8 to 28.8 MHz");
    EXPECT_EQ(window().SubFrameModePopup()->List(19), "19 - 4 / 32");
    EXPECT_EQ(window().SubFrameModePopup()->List(31), "31 - 24 / 32");
    Listbox* list = window().ChannelListBox();
    EXPECT_EQ(list->columnCount(), 4);
    const int widths[] = {45, 30, 60};
    for (int c = 0; c < 3; ++c) EXPECT_EQ(list->columnWidth(c), widths[c]);
    // The three fixed columns take 135 of the 220 pixels, leaving 85; the bound of 80 allows for
    // the frame.
    EXPECT_GE(list->columnWidth(3), 80) << "the last column fills the rest of the 220 pixels";
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // The list starts empty, with no row selected.
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->ListIndex(), -1);
}

TEST_F(AppTest, LegendColoursAndStartPicture) {
    const QImage shown = GrabWindow();
    struct Box {
        const char* name;
        int left, top;
        Color fill;
    };
    // Each legend box is 6×15 in the layout, so (left, top) and (left+5, top+14) are its opposite
    // corners.
    for (const Box b :
         {Box{"framing", 261, 400, RGB(0, 180, 0)}, Box{"guide", 399, 400, RGB(0, 100, 200)},
          Box{"message", 530, 400, RGB(0, 255, 0)},
          Box{"data space", 676, 400, RGB(200, 200, 200)}}) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(PixelColor(shown, b.left, b.top), b.fill);
        EXPECT_EQ(PixelColor(shown, b.left + 5, b.top + 14), b.fill);
    }
    // The slot marker: white inside a red 1-pixel border.
    EXPECT_EQ(PixelColor(shown, 850, 399), RGB(255, 0, 0));
    // The marker is 8×17 at (850, 399), so (857, 415) is its bottom-right border pixel and (853,
    // 405) lies inside it.
    EXPECT_EQ(PixelColor(shown, 857, 415), RGB(255, 0, 0));
    EXPECT_EQ(PixelColor(shown, 853, 405), RGB(255, 255, 255));

    const Picture splash = Splash();
    // The splash is read from a file beside the binary; a nil picture means it was not found.
    ASSERT_FALSE(splash.IsNil()) << "Resources/Splash.png beside bin/";
    EXPECT_EQ(splash.Width(), 674);
    EXPECT_EQ(splash.Height(), 290);
    const QImage map = GrabMap();
    // The map is sampled on a grid, every 67 pixels across and every 29 down (11 × 10 points, up
    // to (670, 261)), comparing raw pixel values.
    for (int y = 0; y < 290; y += 29)
        for (int x = 0; x < 674; x += 67)
            ASSERT_EQ(map.pixel(x, y), splash.Image().pixel(x, y)) << x << "," << y;
}

// 2 November 2011, 18:42:39, counted from 1904 as the About box's date is.
TEST(Resources, BuildDateAndAboutPicture) {
    // Both times are in UTC, so secsTo carries no offset, and the whole number of seconds converts
    // to a double exactly.
    const QDateTime epoch(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime built(QDate(2011, 11, 2), QTime(18, 42, 39), Qt::UTC);
    EXPECT_EQ(BuildDate().TotalSeconds, static_cast<double>(epoch.secsTo(built)));
    EXPECT_EQ(BuildDate().AbbreviatedDate(), "Nov 2, 2011");
    EXPECT_FALSE(Splash21().IsNil()) << "Resources/Splash21.png beside bin/";
}

// The test program started as the program does (Program.h): its name, the
// application object with the one menu bar, and the process set-up.
TEST(StartUp, TestsRunUnderTheProgramsOwnStart) {
    EXPECT_EQ(QCoreApplication::applicationName(), "Veltrane");
    ASSERT_TRUE(App::Exists());
    // The application's menu bar must be the single MenuBar1 instance.
    EXPECT_EQ(App::Instance().GetMenuBar(), &MenuBar1::Instance());
    // A null new action makes sigaction only read the current disposition.
    auto disposition = [](int number) {
        struct sigaction action {};
        EXPECT_EQ(::sigaction(number, nullptr, &action), 0) << number;
        return action.sa_handler;
    };
    // An ignored disposition survives exec into a child, whereas a handled one is reset to the
    // default there.
    EXPECT_NE(disposition(SIGXFSZ), SIG_IGN) << "a program started from here would inherit it";
    // Not the default means handled or ignored; since SIGXFSZ was just shown not to be ignored, it
    // is handled.
    for (const int number : {SIGXFSZ, SIGPIPE, SIGTERM, SIGINT, SIGHUP})
        EXPECT_NE(disposition(number), SIG_DFL) << "signal " << number << " ends nothing at once";
}

// A program started from here, as Qt starts one, ignores neither a broken pipe
// nor the file-size limit: the process handles them rather than ignoring them,
// and a handled signal goes back to its default in what it starts.
TEST(StartUp, AProgramStartedFromHereIgnoresNoWriteSignal) {
    QProcess started;
    // cat reports its own status, so SigIgn shows what a process started from here inherits.
    started.start(QStringLiteral("/bin/cat"), {QStringLiteral("/proc/self/status")});
    ASSERT_TRUE(started.waitForFinished(10000)) << started.errorString().toStdString();
    const QByteArray status = started.readAllStandardOutput();
    // Searching with the leading newline matches the field only at the start of a line.
    const qsizetype at = status.indexOf("\nSigIgn:");
    ASSERT_GE(at, 0) << status.toStdString();
    // at + 8 skips the eight characters of "\nSigIgn:", and the length runs to the next newline;
    // the rest is a hexadecimal mask.
    const QByteArray line = status.mid(at + 8, status.indexOf('\n', at + 1) - at - 8);
    bool ok = false;
    const qulonglong mask = line.trimmed().toULongLong(&ok, 16);
    ASSERT_TRUE(ok) << line.toStdString();
    // In that mask, signal n is bit n-1; for example, SIGPIPE (13) is bit 12.
    for (const int number : {SIGPIPE, SIGXFSZ})
        EXPECT_EQ((mask >> (number - 1)) & 1u, 0u) << "signal " << number;
}

// The program's end takes its windows down, the About box too when it is
// open then, and the run ends cleanly (under the sanitizers: nothing of a
// window used after it went, nothing left behind). Each window says so as it
// goes, after the tests have run.
TEST(StartUp, TheEndTakesTheOpenWindowsDown) {
    const QString kRole = QStringLiteral("windows-open-at-the-end");
    auto sayWhenGone = [](QObject& window, const char* said) {
        QObject::connect(&window, &QObject::destroyed, [said] {
            std::printf("%s\n", said);
            std::fflush(stdout);
        });
    };
    // In the child, the hooks are attached and the test returns with both windows still open, so
    // they are destroyed only when the program ends after its tests. Each line is flushed as it is
    // printed, so it reaches the output before the process exits.
    if (ChildProcess::Role() == kRole) {
        sayWhenGone(Main::Instance(), "the main window went");
        sayWhenGone(About::Instance(), "the About box went");
        EXPECT_TRUE(Main::Instance().isVisible());
        EXPECT_TRUE(About::Instance().isVisible());
        return;
    }
    const QString why = ChildProcess::WhyNotIsolated();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();

    ChildProcess child;
    // The test stops here if RunThisTest recorded a fatal failure.
    ASSERT_NO_FATAL_FAILURE(child.RunThisTest(kRole));
    // A child that skipped has already marked this test skipped.
    if (IsSkipped()) return;
    // Output holds standard output and standard error together; each line is matched with its
    // newline.
    const QString output = QString::fromLocal8Bit(child.Output());
    EXPECT_TRUE(output.contains(QStringLiteral("the main window went\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("the About box went\n"))) << output.toStdString();
}

TEST_F(AppTest, ClosingTheWindowQuitsWithCodeZero) {
    // The zero-delay timer runs only once the event loop of exec() is running, so the close
    // happens inside that loop.
    QTimer::singleShot(0, [] { Main::Instance().close(); });
    EXPECT_EQ(QApplication::exec(), 0);
    // Closing the window destroyed it, so TearDown's Destroy finds nothing left.
    EXPECT_FALSE(Main::Exists());
}
