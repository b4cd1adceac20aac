/*
 * Checks the application's menus from several sides: the main window's menu bar against a table of
 * expected rows, the item accessors against lookup by name, Ctrl shortcuts pressed on the main
 * window and on the calculator and About box, the About box's single-window life and layout, and
 * the Edit items acting on whichever text editor has focus. MenuTest adds helpers over
 * MainWindowTest. Action finds an item's QAction across the menus, PressOnMainWindow makes the
 * window active before a key press, and ExecPressing presses only once the application's event
 * loop runs. Each teardown closes the windows a test opened and handles pending deferred
 * deletions, so the next test starts without them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "About.h"
#include "Canvas.h"
#include "Label.h"
#include "Listbox.h"
#include "Main.h"
#include "MenuBar1.h"
#include "MenuItem.h"
#include "PushButton.h"
#include "Resources.h"
#include "SDCalc.h"
#include "TestSupport.h"
#include "TextField.h"

namespace {

// What the window's menu bar shows, menu by menu: each menu's row, then its
// items' rows, top to bottom.
struct MenuRow {
    // For a menu row this is compared with the QMenu's object name, and for an item row with the
    // QAction's; separator rows are never compared by name.
    const char* name;
    // Compared with the action text including its & mnemonic; "-" marks a separator row.
    const char* text;
    // An empty QKeySequence (kNone) means the item must have no shortcut at all.
    QKeySequence shortcut;
};

const QKeySequence kNone;
// Read with one running index across menus and items, so each menu's row must come straight before
// its items' rows. File has 1+4 rows, Edit 1+8 and Help 1+1, which gives 16 rows.
const MenuRow kMenuTable[] = {
    {"FileMenu", "&File", kNone},
    {"FileLoadBusConfiguration", "Load Bus Configuration", QKeySequence(Qt::CTRL | Qt::Key_L)},
    {"FileSaveBusConfiguration", "Save Bus Configuration", QKeySequence(Qt::CTRL | Qt::Key_S)},
    {"UntitledSeparator", "-", kNone},
    {"FileQuit", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    {"EditMenu", "&Edit", kNone},
    {"EditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
    {"UntitledMenu1", "-", kNone},
    {"EditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X)},
    {"EditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
    {"EditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
    {"EditClear", "&Delete", kNone},
    {"UntitledMenu0", "-", kNone},
    {"EditSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A)},
    {"HelpMenu", "Help", kNone},
    {"HelpAbout", "About", kNone},
};

class EditProbe;

class MenuTest : public MainWindowTest {
protected:
    // Closes any About box a test left open before the base fixture tears down the main window.
    void TearDown() override {
        CloseAbout();
        MainWindowTest::TearDown();
    }

    // Closing alone leaves the widget among the top-level widgets until its deferred deletion
    // runs, as the HelpAbout test shows; the deletion is handled here.
    static void CloseAbout() {
        if (About::Exists()) About::Instance().Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Counts widgets Qt still lists rather than asking About::Exists, so a second About window or
    // one awaiting deletion is counted too.
    static int OpenAboutWindows() {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<About*>(widget) && widget->isVisible()) ++count;
        return count;
    }

    // Searches one level into each menu and returns the first action with that object name, or
    // nullptr.
    QAction* Action(const char* name) {
        for (QAction* menu : window().menuBar()->actions())
            for (QAction* action : menu->menu()->actions())
                if (action->objectName() == name) return action;
        return nullptr;
    }

    // The window must be active before the key click, or the shortcut would not reach it; a failed
    // ASSERT here returns only from this helper.
    void PressOnMainWindow(Qt::Key key) {
        window().Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(&window(), key, Qt::ControlModifier);
    }

    // Runs the application's event loop, presses once it runs, and gives the
    // loop's exit code: 99 if nothing ended the loop within 20 s.
    static int ExecPressing(const std::function<void()>& press) {
        // Timers fire only inside a running loop, so a 0 ms single shot presses just after exec
        // starts.
        QTimer presser;
        presser.setSingleShot(true);
        QObject::connect(&presser, &QTimer::timeout, press);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        // 99 never equals an expected 0, so a press that ends nothing fails the test after 20 s
        // instead of hanging.
        QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        presser.start(0);
        giveUp.start(20000);
        // Both timers are local and stop when this returns, so neither can fire into a later loop.
        return QCoreApplication::exec();
    }
};

TEST_F(MenuTest, TheMainWindowShowsTheMenusWithQtShortcuts) {
    ASSERT_EQ(window().GetMenuBar(), &MenuBar1::Instance());
    const QList<QAction*> menus = window().menuBar()->actions();
    // File, Edit and Help, in that order.
    ASSERT_EQ(menus.size(), 3);
    size_t k = 0;
    for (QAction* menuAction : menus) {
        // Stops the walk before it reads past the table when the bar has more actions than rows.
        ASSERT_LT(k, std::size(kMenuTable));
        const MenuRow& menuRow = kMenuTable[k++];
        EXPECT_EQ(menuAction->text(), menuRow.text);
        ASSERT_TRUE(menuAction->menu());
        EXPECT_EQ(menuAction->menu()->objectName(), menuRow.name);
        for (QAction* action : menuAction->menu()->actions()) {
            ASSERT_LT(k, std::size(kMenuTable));
            const MenuRow& row = kMenuTable[k++];
            SCOPED_TRACE(row.name);
            // The check runs both ways: a "-" row must be a separator, and a separator needs a "-"
            // row.
            EXPECT_EQ(action->isSeparator(), QString(row.text) == "-");
            if (action->isSeparator()) continue;
            EXPECT_EQ(action->objectName(), row.name);
            EXPECT_EQ(action->text(), row.text);
            EXPECT_EQ(action->shortcut(), row.shortcut);
            EXPECT_TRUE(action->isEnabled());
        }
    }
    // Every row was matched, so the bar has no fewer actions than the table.
    EXPECT_EQ(k, std::size(kMenuTable));
    EXPECT_EQ(Action("FileQuit")->menuRole(), QAction::QuitRole);
}

TEST_F(MenuTest, MenuItemAccessorsFindTheirItems) {
    Main& m = window();
    const std::pair<MenuItem*, const char*> accessors[] = {
        {m.HelpMenu(), "HelpMenu"},
        {m.HelpAbout(), "HelpAbout"},
        {m.EditMenu(), "EditMenu"},
        {m.EditSelectAll(), "EditSelectAll"},
        {m.UntitledMenu0(), "UntitledMenu0"},
        {m.EditClear(), "EditClear"},
        {m.EditPaste(), "EditPaste"},
        {m.EditCopy(), "EditCopy"},
        {m.EditCut(), "EditCut"},
        {m.UntitledMenu1(), "UntitledMenu1"},
        {m.EditUndo(), "EditUndo"},
        {m.FileMenu(), "FileMenu"},
        {m.FileQuit(), "FileQuit"},
        {m.UntitledSeparator(), "UntitledSeparator"},
        {m.FileSaveBusConfiguration(), "FileSaveBusConfiguration"},
        {m.FileLoadBusConfiguration(), "FileLoadBusConfiguration"},
    };
    // Each accessor must return the same object that lookup by name returns on the shared MenuBar1
    // instance, and its Name must match.
    for (const auto& [item, name] : accessors) {
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(item->Name, name);
        EXPECT_EQ(item, MenuBar1::Instance().FindItem(name));
    }
    EXPECT_TRUE(m.FileQuit()->IsQuitItem());
}

TEST_F(MenuTest, FileShortcutsReachTheirActions) {
    // Ctrl+L, then Ctrl+S, each record one file dialog and no more.
    PressOnMainWindow(Qt::Key_L);
    ASSERT_EQ(RecordedFileDialogs().size(), 1);
    EXPECT_EQ(RecordedFileDialogs()[0].Kind, FileDialogKind::Open);
    EXPECT_EQ(RecordedFileDialogs()[0].Type.Name, "Bus Configuration");
    EXPECT_EQ(window().flgStartScreen, 1) << "a cancelled load still shows the map";

    PressOnMainWindow(Qt::Key_S);
    ASSERT_EQ(RecordedFileDialogs().size(), 2);
    EXPECT_EQ(RecordedFileDialogs()[1].Kind, FileDialogKind::Save);
    EXPECT_EQ(RecordedFileDialogs()[1].DefaultName, "SBconfig.cfg");

    // Choosing the items does the same, and counts as handled when cancelled.
    EXPECT_TRUE(window().ChooseMenuItem(window().FileLoadBusConfiguration()));
    EXPECT_TRUE(window().ChooseMenuItem(window().FileSaveBusConfiguration()));
    // Two dialogs from the key presses plus two from the choices gives 4.
    EXPECT_EQ(RecordedFileDialogs().size(), 4);
    // Cancelled dialogs raise no message.
    EXPECT_TRUE(RecordedMessages().isEmpty());
}

TEST_F(MenuTest, QuitShortcutEndsTheEventLoop) {
    // 0 is Quit's exit code; 99 would mean the press ended nothing within 20 s.
    EXPECT_EQ(ExecPressing([this] { PressOnMainWindow(Qt::Key_Q); }), 0);
    // Quit only ends the loop, so the main window object is still there afterwards.
    EXPECT_TRUE(Main::Exists()) << "Quit ends the loop; the windows go with the application";
}

namespace {
// The calculator and the About box have no menu bar of their own; the
// application's shortcuts reach the main window's handlers from them too,
// pressed as the keyboard does: to the window in front, through its focus.
class SecondaryWindowShortcutTest : public MenuTest {
protected:
    void TearDown() override {
        // The calculator is closed and its deletion handled before MenuTest's teardown closes the
        // About box.
        if (SDCalc::Exists()) SDCalc::Instance().Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MenuTest::TearDown();
    }
    // The calculator with the focus in its offset field, or the About box.
    struct Front {
        const char* name;
        // Shows the window, building it if needed, and returns the widget that is to receive the
        // keys.
        std::function<QWidget*()> open;
    };
    std::vector<Front> Fronts() {
        return {{"calculator",
                 [] {
                     SDCalc& calc = SDCalc::Instance();
                     calc.Show();
                     // The focus sits in a text field, so the keys first pass through an editor
                     // that does not claim Ctrl+L, Ctrl+S or Ctrl+Q.
                     calc.SegmentOffsetEditField()->setFocus();
                     return static_cast<QWidget*>(&calc);
                 }},
                {"About box", [] {
                     About::Instance().Show();
                     return static_cast<QWidget*>(&About::Instance());
                 }}};
    }
    // activateWindow is only a request, so the result counts only once Qt reports this window as
    // active.
    static bool InFront(QWidget* front) {
        front->activateWindow();
        return QTest::qWaitForWindowActive(front) && QApplication::activeWindow() == front;
    }
};
}  // namespace

TEST_F(SecondaryWindowShortcutTest, FileShortcutsWorkInEveryWindow) {
    for (const Front& f : Fronts()) {
        SCOPED_TRACE(f.name);
        QWidget* front = f.open();
        ASSERT_TRUE(InFront(front));
        // Cleared so that indices 0 and 1 refer to this window's two presses.
        RecordedFileDialogs().clear();
        // Sent to the QWindow, as the platform does, so Qt routes the key to the window's focus
        // widget and resolves shortcuts from there.
        QTest::keyClick(front->windowHandle(), Qt::Key_L, Qt::ControlModifier);
        ASSERT_EQ(RecordedFileDialogs().size(), 1);
        EXPECT_EQ(RecordedFileDialogs()[0].Kind, FileDialogKind::Open);
        QTest::keyClick(front->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(RecordedFileDialogs().size(), 2);
        EXPECT_EQ(RecordedFileDialogs()[1].Kind, FileDialogKind::Save);
        EXPECT_EQ(RecordedFileDialogs()[1].DefaultName, "SBconfig.cfg");
    }
    // Text fields keep their own editing keys.
    SDCalc& calc = SDCalc::Instance();
    ASSERT_TRUE(InFront(&calc));
    TextField* field = calc.SegmentOffsetEditField();
    field->setFocus();
    field->SetText(QStringLiteral("123"));
    // The field's own select-all handles Ctrl+A, and the whole text "123" ends up selected.
    QTest::keyClick(calc.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), "123");
}

TEST_F(SecondaryWindowShortcutTest, QuitShortcutWorksInEveryWindow) {
    for (const Front& f : Fronts()) {
        SCOPED_TRACE(f.name);
        QWidget* front = f.open();
        // Each window gets a loop of its own; Quit ends only the loop, so the next window can
        // still be tried.
        EXPECT_EQ(ExecPressing([&] {
                      // 98 marks a window that never became active, apart from Quit's 0 and the
                      // timeout's 99.
                      if (!InFront(front)) QCoreApplication::exit(98);
                      QTest::keyClick(front->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
                  }),
                  0);
    }
}

TEST_F(MenuTest, HelpAboutShowsOneWindowAndBuildsANewOneAfterClose) {
    Action("HelpAbout")->trigger();
    ASSERT_TRUE(About::Exists());
    About* first = &About::Instance();
    EXPECT_TRUE(first->isVisible());
    // The version text must equal the build's version macro and have the form of three
    // dot-separated numbers.
    EXPECT_EQ(first->T_Version()->Text(), VELTRANE_VERSION_TEXT);
    EXPECT_TRUE(
        QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(first->T_Version()->Text()).hasMatch());
    EXPECT_EQ(first->T_Date()->Text(), "Nov 2, 2011");

    // Again while it is open: the same window, not filled again.
    first->T_Version()->SetText("stale");
    EXPECT_TRUE(window().ChooseMenuItem(window().HelpAbout()));
    EXPECT_EQ(&About::Instance(), first);
    EXPECT_EQ(OpenAboutWindows(), 1);
    EXPECT_EQ(first->T_Version()->Text(), "stale");

    // The main window stays usable beside it.
    EXPECT_TRUE(window().isEnabled());
    EXPECT_FALSE(first->isModal());

    // Clicking Close makes Exists false at once, but the widget stays among the top-level widgets
    // until the deferred deletion is handled.
    QTest::mouseClick(first->PushButton1(), Qt::LeftButton);
    EXPECT_FALSE(About::Exists());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenAboutWindows(), 0);

    // A new window is built and filled again.
    Action("HelpAbout")->trigger();
    ASSERT_TRUE(About::Exists());
    EXPECT_EQ(OpenAboutWindows(), 1);
    EXPECT_EQ(About::Instance().T_Version()->Text(), VELTRANE_VERSION_TEXT);
    EXPECT_EQ(About::Instance().T_Date()->Text(), "Nov 2, 2011");

    // Return presses the default button.
    QTest::keyClick(About::Instance().PushButton1(), Qt::Key_Return);
    EXPECT_FALSE(About::Exists());
}

TEST_F(MenuTest, AboutWindowLayout) {
    // Opens the About box through the main window's handler, which must report success.
    ASSERT_TRUE(window()._HelpAbout_Action());
    About& about = About::Instance();
    EXPECT_EQ(about.Title(), "About");
    EXPECT_EQ(about.Width(), 714);
    EXPECT_EQ(about.Height(), 410);
    EXPECT_EQ(about.GetMenuBar(), nullptr);

    // Rows follow the controls' creation order. A nullptr text skips the text comparison, though a
    // label's text must still be non-empty. The alignment matters only for labels.
    const struct {
        const char* name;
        int left, top, width, height;
        const char* text;
        Qt::Alignment align;  // a label's text, as it shows
    } controls[] = {
        {"PushButton1", 305, 362, 104, 28, "Close", {}},
        {"StaticText1", 20, 7, 289, 21, "Veltrane Toolbox", Qt::AlignLeft},
        {"StaticText2", 508, 8, 56, 19, "Version:", Qt::AlignRight},
        {"T_Version", 570, 8, 124, 19, VELTRANE_VERSION_TEXT, Qt::AlignLeft},
        {"T_Date", 570, 29, 124, 19, "Nov 2, 2011", Qt::AlignLeft},
        {"StaticText5", 21, 29, 277, 19, nullptr, Qt::AlignLeft},
        {"Canvas1", 20, 60, 674, 290, nullptr, {}},
        {"StaticText3", 479, 29, 85, 19, "Release Date:", Qt::AlignRight},
    };
    ASSERT_EQ(about.Controls().size(), std::size(controls));
    for (size_t k = 0; k < std::size(controls); ++k) {
        const auto& c = controls[k];
        SCOPED_TRACE(c.name);
        Control* control = about.Controls()[k];
        EXPECT_EQ(control->Name(), c.name) << "creation order";
        EXPECT_EQ(control->Left(), c.left);
        EXPECT_EQ(control->Top(), c.top);
        EXPECT_EQ(control->Width(), c.width);
        EXPECT_EQ(control->Height(), c.height);
        if (auto* label = dynamic_cast<Label*>(control)) {
            if (c.text) {
                EXPECT_EQ(label->Text(), c.text);
            }
            EXPECT_FALSE(label->Text().isEmpty());
            // Only the horizontal bits are compared, so vertical alignment flags make no
            // difference.
            EXPECT_EQ(int(label->alignment() & Qt::AlignHorizontal_Mask), int(c.align));
            // Only the title label StaticText1 is bold.
            EXPECT_EQ(label->font().bold(), QString(c.name) == "StaticText1");
        }
    }
    EXPECT_EQ(about.PushButton1()->text(), "Close");
    EXPECT_TRUE(about.PushButton1()->isDefault());
    EXPECT_EQ(about.Canvas1()->focusPolicy(), Qt::NoFocus);

    const Picture picture = Splash21();
    ASSERT_FALSE(picture.IsNil()) << "Splash21.png belongs in the Resources folder";
    // Both images are converted to RGB32, so a difference in image format does not count as
    // differing pixels.
    const QImage shown = about.Canvas1()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = picture.Image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(DifferingPixels(shown, expected), 0) << "the picture is the canvas's backdrop";
    // The points are the canvas's corners (0,0) and (673,289), its middle (337,145) and one point
    // in the lower left.
    for (const QPoint p : {QPoint(0, 0), QPoint(337, 145), QPoint(673, 289), QPoint(100, 250)})
        EXPECT_EQ(shown.pixel(p), expected.pixel(p)) << p.x() << "," << p.y();

    // Passes the grab of the whole window to KeepPicture under the name about.png.
    KeepPicture(about.grab().toImage(), QStringLiteral("about.png"));
}

// A window of text editors under the application's menus, with no handlers.
class EditProbe : public Window {
public:
    // Both stay null until Construct runs CreateControls.
    TextField* field = nullptr;
    Listbox* list = nullptr;

protected:
    void Layout() override {
        // Installs the shared MenuBar1 instance, so its Edit items act on this window's focus with
        // no handlers of the window's own.
        SetMenuBar(&MenuBar1::Instance());
        SetTitle("Probe");
        SetSize(320, 200);
    }
    void CreateControls() override {
        field = AddControl<TextField>("Field");
        field->SetBounds(10, 10, 200, 24);
        list = AddControl<Listbox>("List");
        list->SetBounds(10, 50, 300, 140);
        list->setColumnCount(2);
    }
};

TEST_F(MenuTest, EditItemsActOnTheFocusedTextEditor) {
    EditProbe probe;
    probe.Construct();
    probe.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&probe));
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText("before");
    // Looks the item up by name on the shared bar; the result says whether the window handled the
    // choice.
    auto choose = [&probe](const char* name) {
        return probe.ChooseMenuItem(MenuBar1::Instance().FindItem(name));
    };

    TextField* field = probe.field;
    field->SetText("hello world");
    field->setFocus();
    // Edit items act on the focus widget, so the rest of the test depends on this.
    ASSERT_EQ(QApplication::focusWidget(), field);

    EXPECT_TRUE(choose("EditSelectAll"));
    EXPECT_EQ(field->selectedText(), "hello world");
    EXPECT_TRUE(choose("EditCopy"));
    EXPECT_EQ(clipboard->text(), "hello world");
    // Selecting 6 characters from 0 takes "hello ", which leaves "world" after the cut.
    field->setSelection(0, 6);
    EXPECT_TRUE(choose("EditCut"));
    EXPECT_EQ(field->Text(), "world");
    EXPECT_EQ(clipboard->text(), "hello ");
    EXPECT_TRUE(choose("EditUndo"));
    EXPECT_EQ(field->Text(), "hello world");
    // Selecting 6 characters from 5 takes " world", which leaves "hello" after the delete.
    field->setSelection(5, 6);
    EXPECT_TRUE(choose("EditClear"));
    EXPECT_EQ(field->Text(), "hello");
    // Moves the cursor to the end with no selection, so Delete finds nothing to remove and still
    // counts as handled.
    field->end(false);
    EXPECT_TRUE(choose("EditClear")) << "nothing selected: nothing deleted";
    EXPECT_EQ(field->Text(), "hello");
    // The clipboard still holds "hello " from the cut, pasted at the end of the text.
    EXPECT_TRUE(choose("EditPaste"));
    EXPECT_EQ(field->Text(), "hellohello ");

    // The items of the menu bar, and the keys in the editor itself.
    probe.findChild<QAction*>("EditSelectAll")->trigger();
    EXPECT_EQ(field->selectedText(), "hellohello ");
    field->setSelection(0, 4);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "hell");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), "hellohello ");
    // With everything selected, pasting "hell" replaces the whole text.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->Text(), "hell");

    // The list's cell editor is a text editor like the field.
    probe.list->AddFolder("12");
    // Opens the editor on row 0, column 0 of the folder row that holds "12".
    probe.list->EditCell(0, 0);
    QWidget* editor = probe.list->ActiveCell().Widget();
    ASSERT_TRUE(editor);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_TRUE(choose("EditSelectAll"));
    EXPECT_TRUE(choose("EditCopy"));
    EXPECT_EQ(clipboard->text(), "12");

    // Without a text editor in focus the items do nothing.
    probe.list->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), probe.list);
    clipboard->setText("kept");
    EXPECT_FALSE(choose("EditPaste"));
    EXPECT_FALSE(choose("EditCopy"));
    EXPECT_EQ(clipboard->text(), "kept");
    EXPECT_EQ(field->Text(), "hell");
}

}  // namespace
