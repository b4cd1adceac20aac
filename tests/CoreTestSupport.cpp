/*
 * Routes the program's own warnings to the ExpectedWarning objects alive at the time and passes
 * every other Qt message to the handler that was installed before. RunTestsOffscreen fixes the
 * order of a whole test run: the offscreen platform, the runtime, gtest, the seams, the message
 * handler, the tests, then the handler restored. The skipped-test report comes last, after the
 * runtime and seams are gone. The remaining functions reach into the current TestSeams, or compare
 * and save pixels and read and write whole files.
 */
#include "CoreTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Logging.h"
#include "TestSeams.h"

namespace {
// A function-local static, so the list exists on first use. It holds pointers it does not own:
// each ExpectedWarning adds itself on construction and erases itself on destruction, and the order
// is that of construction.
std::vector<ExpectedWarning*>& Expectations() {
    static std::vector<ExpectedWarning*> expectations;
    return expectations;
}

// The handler that qInstallMessageHandler replaced, kept so that other messages still reach it and
// so that it can be put back after the run.
QtMessageHandler g_qtHandler = nullptr;

// The program's warnings go to the expectations; everything else to Qt.
void CheckMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Only warnings of the lcVeltrane category count as the program's; its debug, info and
    // critical messages, and warnings of other categories, go to Qt unchecked.
    const bool ours = type == QtWarningMsg && context.category &&
                      qstrcmp(context.category, lcVeltrane().categoryName()) == 0;
    if (!ours) {
        g_qtHandler(type, context, message);
        return;
    }
    // The earliest-built expectation that is not yet taken and matches wins. A second matching
    // warning therefore goes to a later expectation, or fails the test.
    for (ExpectedWarning* expectation : Expectations())
        if (expectation->Take(message)) return;
    // A non-fatal failure of whatever test is running when the warning comes.
    ADD_FAILURE() << "unexpected warning: " << message.toStdString();
}

// When some tests were skipped and none failed: a heading that ctest counts
// as "skipped" (SKIP_REGULAR_EXPRESSION, which outranks the exit code), then
// each skipped test and why. A failing run prints no heading, so ctest still
// counts it as failed.
void ReportSkipped(int result) {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    // A run with any failure, or with no skipped tests, prints nothing here.
    if (result != 0 || unit.skipped_test_count() == 0) return;
    // For example, "Skipped, none failed: 2 of 40 tests".
    std::printf("Skipped, none failed: %d of %d tests\n", unit.skipped_test_count(),
                unit.test_to_run_count());
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            // Tests filtered out of the run and tests that did not skip are left out.
            if (!test.should_run() || !test.result()->Skipped()) continue;
            QString why;
            for (int p = 0; p < test.result()->total_part_count(); ++p) {
                const ::testing::TestPartResult& part = test.result()->GetTestPartResult(p);
                // Every skip part's message is joined, and simplified() folds line breaks, so each
                // test reports on one line.
                if (part.skipped()) why += QString::fromUtf8(part.message()).simplified();
            }
            std::printf("skipped: %s.%s: %s\n", suite.name(), test.name(), qPrintable(why));
        }
    }
    // Flushed at once, because the process ends right after this.
    std::fflush(stdout);
}
}  // namespace

QStringList& RecordedMessages() { return TestSeams::Current().Messages(); }

QList<FileDialogRequest>& RecordedFileDialogs() { return TestSeams::Current().FileDialogs(); }

void ChooseFileInDialogs(const QString& path) { TestSeams::Current().ChooseFile(path); }

// One folder per run, made on the first call and removed at exit, so every call in a run gives the
// same path.
QString TestSocketPath() {
    static QTemporaryDir folder;
    return folder.path() + QStringLiteral("/remote");
}

std::shared_ptr<void> BareTestRuntime(int& argc, char** argv) {
    return std::make_shared<QApplication>(argc, argv);
}

int RunTestsOffscreen(int argc, char** argv, const TestRuntime& start,
                      const std::function<int()>& run) {
    // Only when QT_QPA_PLATFORM is unset, so a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        // The inner scope destroys the seams and the runtime before ReportSkipped runs. start sees
        // the full command line before InitGoogleTest strips the gtest flags from it.
        const std::shared_ptr<void> runtime = start(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        TestSeams seams(TestSocketPath());
        g_qtHandler = qInstallMessageHandler(CheckMessage);
        result = run();
        // Restored while the runtime still lives, so warnings raised while it is destroyed go to
        // Qt rather than to the expectations.
        qInstallMessageHandler(g_qtHandler);
    }
    // Last, once the application object is gone too: a crash before this
    // line leaves no heading, and ctest counts the run as failed.
    ReportSkipped(result);
    return result;
}

ExpectedWarning::ExpectedWarning(QRegularExpression pattern) : pattern_(std::move(pattern)) {
    Expectations().push_back(this);
}

ExpectedWarning::~ExpectedWarning() {
    std::erase(Expectations(), this);
    // Fails the test during which the expectation goes out of scope.
    EXPECT_TRUE(taken_) << "no warning matched " << pattern_.pattern().toStdString();
}

bool ExpectedWarning::Take(const QString& message) {
    // Each expectation takes at most one message.
    if (taken_ || !pattern_.match(message).hasMatch()) return false;
    taken_ = true;
    return true;
}

Color PixelColor(const QImage& image, int x, int y) {
    const QRgb rgb = image.pixel(x, y);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

int DifferingPixels(const QImage& a, const QImage& b) {
    // For example, a 2×3 image against a 4×4 one gives 16.
    if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (PixelColor(a, x, y) != PixelColor(b, x, y)) ++count;
    return count;
}

// gtest prints colours readably.
void PrintTo(const Color& color, std::ostream* os) {
    *os << "(" << int(color.Red) << ", " << int(color.Green) << ", " << int(color.Blue) << ")";
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT returns only from this helper; the calling test goes on unless it checks for a fatal
    // failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void KeepPicture(const QImage& image, const QString& name) {
    const QString folder = qEnvironmentVariable("VELTRANE_GRAB_DIR");
    if (folder.isEmpty()) return;
    const QString path = QDir(folder).filePath(name);
    // Because of &&, the picture is not saved when the folder cannot be made, and either failure
    // is reported with the path.
    EXPECT_TRUE(QDir().mkpath(folder) && image.save(path, "PNG"))
        << "cannot save " << path.toStdString();
}
