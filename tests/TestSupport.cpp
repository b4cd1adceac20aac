/*
 * Gives each window test a fresh start: SetUp clears state and builds the main window, and
 * TearDown removes it again. It also provides helpers that grab the canvas or the window as RGB32
 * images and read a slot's colour from a map picture.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QLineEdit>

#include "BusState.h"
#include "Canvas.h"
#include "Listbox.h"
#include "Main.h"
#include "TestSeams.h"

void MainWindowTest::SetUp() {
    // Any window left from an earlier test or from start-up goes first, and the bus state and
    // seams are reset before Instance() builds the new window, so the window starts from the reset
    // state.
    Main::Destroy();
    ResetBusState();
    TestSeams::Current().Reset();
    Main::Instance();
}

void MainWindowTest::TearDown() {
    Main::Destroy();
    // Events still queued by the destroyed window run here, before the seams are reset, so
    // anything they record is cleared too.
    QCoreApplication::processEvents();
    TestSeams::Current().Reset();
}

Main& MainWindowTest::window() { return Main::Instance(); }

QImage MainWindowTest::GrabMap() {
    return window().DrawZone()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage MainWindowTest::GrabWindow() {
    return window().Content()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString EditorText(const Listbox& list) {
    const QLineEdit* editor = list.ActiveCell().Widget();
    return editor ? editor->text() : QString();
}

Color SlotCellColor(const QImage& map, int slot) {
    // There are 96 cells per row, each 7 pixels wide and 18 high, sampled 3 pixels in; for
    // example, slot 97 is read at (10, 21).
    return PixelColor(map, 7 * (slot % 96) + 3, 18 * (slot / 96) + 3);
}

void ExpectOpeningControlSpace(const QImage& map, int freeSlot) {
    EXPECT_EQ(SlotCellColor(map, 0), RGB(0, 180, 0)) << "framing slot 0";
    EXPECT_EQ(SlotCellColor(map, 1), RGB(0, 100, 200)) << "guide slot 1";
    EXPECT_EQ(SlotCellColor(map, 2), RGB(0, 100, 200)) << "guide slot 2";
    EXPECT_EQ(SlotCellColor(map, 3), RGB(0, 255, 0)) << "message slot 3";
    EXPECT_EQ(SlotCellColor(map, 96), RGB(0, 180, 0)) << "framing slot 96";
    EXPECT_EQ(SlotCellColor(map, freeSlot), RGB(200, 200, 200)) << "free slot " << freeSlot;
}
