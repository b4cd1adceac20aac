// The list's own rules, on a bare list in a window of its own: flat row
// indices over the rows shown, folders that fill on expanding and empty on
// collapsing, and CellAction once for every edit that ends with its text kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

#include "CoreTestSupport.h"
#include "Listbox.h"
#include "MenuItem.h"

namespace {

// Three folders "A", "B", "C"; expanding one adds its children "<folder>1"..,
// as many as `children` gives, and every event is logged.
class ListboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window_);
        list_ = new Listbox(&window_);
        other_ = new QLineEdit(&window_);
        layout->addWidget(list_);
        layout->addWidget(other_);
        list_->SetColumnWidths(QStringLiteral("80,80"));
        list_->ExpandRow = [this](int row) {
            log_ << QStringLiteral("expand %1").arg(row);
            const QString name = list_->Cell(row, 0);
            for (int i = 1; i <= children_.value(name, 0); ++i)
                list_->AddRow(name + QString::number(i));
        };
        list_->CollapseRow = [this](int row) { log_ << QStringLiteral("collapse %1").arg(row); };
        list_->CellAction = [this](int row, int column) {
            log_ << QStringLiteral("action %1,%2 %3")
                        .arg(row)
                        .arg(column)
                        .arg(list_->Cell(row, column));
        };
        for (const char* name : {"A", "B", "C"}) list_->AddFolder(QString::fromLatin1(name));
        window_.resize(300, 300);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    QStringList Rows() const {
        QStringList rows;
        for (int row = 0; row < list_->ListCount(); ++row) rows << list_->Cell(row, 0);
        return rows;
    }
    QPoint InViewport(int row, int column) const {
        return list_->viewport()->mapFrom(list_, list_->CellRect(row, column).center());
    }
    void ClickRow(int row, int column) {
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, InViewport(row, column));
    }
    // The disclosure triangle sits in the indentation left of column 0's text.
    void ClickTriangle(int row) {
        const QPoint at(list_->indentation() / 2, InViewport(row, 0).y());
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, at);
    }
    QLineEdit* Editor() const { return list_->ActiveCell().Widget(); }

    QWidget window_;
    Listbox* list_ = nullptr;
    QLineEdit* other_ = nullptr;
    QHash<QString, int> children_{{"A", 1}, {"B", 2}, {"C", 0}};
    QStringList log_;
};

TEST_F(ListboxTest, RowsAreCountedOverTheRowsShown) {
    EXPECT_EQ(Rows(), QStringList({"A", "B", "C"}));
    list_->SetExpanded(1, true);
    EXPECT_EQ(log_, QStringList({"expand 1"}));
    EXPECT_EQ(Rows(), QStringList({"A", "B", "B1", "B2", "C"}));
    EXPECT_TRUE(list_->RowIsFolder(1));
    EXPECT_FALSE(list_->RowIsFolder(2));
    EXPECT_TRUE(list_->Expanded(1));

    // A folder above moves every row below it on.
    list_->SetExpanded(0, true);
    EXPECT_EQ(log_.last(), "expand 0");
    EXPECT_EQ(Rows(), QStringList({"A", "A1", "B", "B1", "B2", "C"}));
    EXPECT_EQ(
        list_->RowFromXY(list_->CellRect(4, 0).center().x(), list_->CellRect(4, 0).center().y()),
        4);
    list_->SetListIndex(5);
    EXPECT_EQ(list_->ListIndex(), 5);
    EXPECT_EQ(list_->Cell(list_->ListIndex(), 0), "C");

    // Collapsing removes the children first, then tells the folder's row.
    list_->SetExpanded(2, false);
    EXPECT_EQ(log_.last(), "collapse 2");
    EXPECT_EQ(Rows(), QStringList({"A", "A1", "B", "C"}));
    EXPECT_EQ(list_->ListIndex(), 3) << "the selected row moves with its text";
    EXPECT_FALSE(list_->Expanded(2));

    // Expanding again asks for the rows again; a childless folder stays a folder.
    list_->SetExpanded(2, true);
    list_->SetExpanded(5, true);
    EXPECT_EQ(log_.mid(2), QStringList({"collapse 2", "expand 2", "expand 5"}));
    EXPECT_EQ(Rows(), QStringList({"A", "A1", "B", "B1", "B2", "C"}));
    EXPECT_TRUE(list_->RowIsFolder(5));

    // Rows that are not there read as nothing.
    EXPECT_EQ(list_->Cell(6, 0), QString());
    EXPECT_FALSE(list_->RowIsFolder(-1));
    list_->SetExpanded(17, true);
    EXPECT_EQ(log_.size(), 5);
}

TEST_F(ListboxTest, TheDisclosureTriangleExpandsAndCollapses) {
    ClickTriangle(1);
    EXPECT_EQ(log_, QStringList({"expand 1"}));
    EXPECT_EQ(Rows(), QStringList({"A", "B", "B1", "B2", "C"}));
    ClickTriangle(1);
    EXPECT_EQ(log_, QStringList({"expand 1", "collapse 1"}));
    EXPECT_EQ(Rows(), QStringList({"A", "B", "C"}));
}

TEST_F(ListboxTest, CellActionComesOncePerEndedEdit) {
    list_->SetExpanded(1, true);  // rows A, B, B1, B2, C
    const struct {
        const char* how;
        std::function<void()> end;
        bool kept;
    } cases[] = {
        {"Return", [this] { QTest::keyClick(Editor(), Qt::Key_Return); }, true},
        {"Enter", [this] { QTest::keyClick(Editor(), Qt::Key_Enter); }, true},
        {"a click on another row", [this] { ClickRow(4, 0); }, true},
        {"the focus moving on", [this] { other_->setFocus(); }, true},
        {"Escape", [this] { QTest::keyClick(Editor(), Qt::Key_Escape); }, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        log_.clear();
        const QString before = list_->Cell(2, 1);
        list_->EditCell(2, 1);
        ASSERT_NE(Editor(), nullptr);
        const QString text = QStringLiteral("v%1").arg(++n);
        QTest::keyClicks(Editor(), text);
        c.end();
        // Any deferred end of the edit has had its turn before counting.
        QCoreApplication::processEvents();
        EXPECT_FALSE(list_->ActiveCell().IsOpen());
        if (c.kept) {
            EXPECT_EQ(log_, QStringList({"action 2,1 " + text}));
            EXPECT_EQ(list_->Cell(2, 1), text);
        } else {
            EXPECT_EQ(log_, QStringList());
            EXPECT_EQ(list_->Cell(2, 1), before);
        }
    }
}

TEST_F(ListboxTest, AnEditEndsWithItsRowGoing) {
    list_->SetExpanded(1, true);
    list_->EditCell(3, 0);
    QTest::keyClicks(Editor(), "x");
    list_->SetExpanded(1, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(list_->ActiveCell().IsOpen());
    EXPECT_EQ(log_, QStringList({"expand 1", "action 3,0 x", "collapse 1"}))
        << "the edit ends, kept, before the rows go";
    EXPECT_EQ(Rows(), QStringList({"A", "B", "C"}));
}

// A column's font is fitted only to a room the column really has, and only
// when needed: nothing while the list is hidden (its columns have no real
// width yet), then at the room it shows with, and again at the narrower room
// the vertical scroll bar leaves; all in the order the main window sets its
// list up.
TEST(ListboxFontFit, AColumnIsFittedOnlyAtTheRoomItShowsWith) {
    QWidget window;
    window.resize(260, 200);
    auto* list = new Listbox(&window);
    list->setGeometry(19, 10, 220, 180);
    list->setColumnCount(2);
    list->SetColumnWidths(QStringLiteral("100,120"));
    std::vector<int> rooms;
    QFont fitted = list->font();
    fitted.setPixelSize(9);
    list->SetColumnFontFitter(1, [&](int room) {
        rooms.push_back(room);
        return fitted;
    });
    EXPECT_EQ(list->ColumnFont(1), list->font()) << "the list's own font while hidden";
    EXPECT_TRUE(rooms.empty()) << "fitted while hidden, to a room of " << rooms.front() << " px";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(rooms.empty()) << "fitted with no cell to draw";
    EXPECT_EQ(list->ColumnFont(1), fitted);
    const int shownRoom = list->CellTextWidth(1);
    EXPECT_EQ(rooms, std::vector<int>{shownRoom});

    for (int i = 0; i < 40; ++i) list->AddFolder(QString::number(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->isVisible(); }));
    QCoreApplication::processEvents();
    const int narrowRoom = list->CellTextWidth(1);
    EXPECT_LT(narrowRoom, shownRoom);
    EXPECT_EQ(list->ColumnFont(1), fitted);
    EXPECT_EQ(rooms.back(), narrowRoom) << "not fitted again for the scroll bar";
    for (int room : rooms) EXPECT_TRUE(room == shownRoom || room == narrowRoom) << room << " px";
}

// The real menu, closed by the list's owner while it shows (a controller
// taking the window over): nothing is chosen from it, also when the user's
// pick comes right behind.
TEST_F(ListboxTest, AMenuClosedWhileItShowsChoosesNothing) {
    const Listbox::MenuChooser outer = Listbox::SetContextualMenuChooser({});
    list_->ConstructContextualMenu = [](MenuItem* base, int, int) {
        base->Append(new MenuItem(QString(), QStringLiteral("one")));
        return true;
    };
    list_->ContextualMenuAction = [this](MenuItem* chosen) {
        log_ << "chose " + chosen->Text;
        return true;
    };
    bool closed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || closed) return;
        list_->CloseContextualMenu();
        closed = !QApplication::activePopupWidget();
        // A pick that raced the closing.
        if (!menu->actions().isEmpty()) menu->actions().first()->trigger();
    });
    poll.start(10);
    const QPoint at = list_->viewport()->mapTo(&window_, InViewport(1, 0));
    QTest::mousePress(window_.windowHandle(), Qt::RightButton, {}, at);
    QTest::mouseRelease(window_.windowHandle(), Qt::RightButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }));
    poll.stop();
    EXPECT_EQ(log_, QStringList());
    Listbox::SetContextualMenuChooser(outer);

    // Without a menu up, closing it does nothing; the next menu chooses again.
    list_->CloseContextualMenu();
    Listbox::SetContextualMenuChooser([](MenuItem& menu, QPoint) { return menu.Item(0); });
    QTest::mousePress(window_.windowHandle(), Qt::RightButton, {}, at);
    QTest::mouseRelease(window_.windowHandle(), Qt::RightButton, {}, at);
    EXPECT_EQ(log_, QStringList({"chose one"}));
    Listbox::SetContextualMenuChooser(outer);
}

TEST_F(ListboxTest, ADisabledListOpensNoEditor) {
    list_->SetEnabled(false);
    list_->EditCell(1, 0);
    EXPECT_FALSE(list_->ActiveCell().IsOpen());
    EXPECT_EQ(list_->EditedRow(), -1);
    list_->SetEnabled(true);
    list_->EditCell(1, 0);
    EXPECT_EQ(list_->EditedRow(), 1);
    QTest::keyClick(Editor(), Qt::Key_Escape);
}

}  // namespace
