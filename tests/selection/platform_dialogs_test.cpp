// The real save and printer setup dialogs, answered from a timer as a user
// would answer them.
#include "platform/printer.h"
#include "platform/save_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

// Runs the step on whatever modal dialog is open (or none) until it reports
// done. A dialog still open after ten seconds is closed, so that a dialog the step
// did not expect fails the test instead of hanging it.
void WhenModal(std::function<bool(QWidget*)> step) {
    // Owned by the application, so that it goes even if the test ends first.
    auto* timer = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, step] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool late = clock->elapsed() > 10000;
        if (late && modal) {
            ADD_FAILURE() << "unexpected dialog " << modal->metaObject()->className();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            return;
        }
        if (late || step(modal)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

class PlatformDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/mrx3270-dialog-XXXXXX";
        directory = ::mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }
    std::string directory;
};

TEST_F(PlatformDialogTest, SaveDialogAsksBeforeOverwriting) {
    const std::string path = directory + "/existing.txt";
    std::ofstream(path) << "old";
    bool asked = false;
    int stage = 0;
    // Accepting is queued: the dialog asks its question in a nested loop,
    // where this timer can answer only when it is not still running itself.
    WhenModal([&](QWidget* modal) {
        if (!modal) return stage == 2;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && stage == 0) {
            EXPECT_EQ(dialog->nameFilters().value(0), QStringLiteral("*.txt"));
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            stage = 1;
            // Typed into the name field as a user would; selectFile leaves a
            // focused field alone.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                dialog->reject(); // fails below: nothing chosen
                return true;
            }
            name->setText(QString::fromStdString(path));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return false;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && stage == 1) {
            asked = true;
            stage = 2;
            box->button(QMessageBox::Yes)->click();
        }
        return false;
    });
    plat::SaveDialogRequest request;
    request.initialDirectory = directory;
    const auto chosen = plat::GetSaveFileName(0, request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, path);
    EXPECT_TRUE(asked);
}

TEST_F(PlatformDialogTest, PrinterSetupDialogChoosesAPrinter) {
    bool accepted = false;
    WhenModal([&](QWidget* modal) {
        if (!modal) return accepted;
        // Printing to a file that exists asks before overwriting it.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
            return false;
        }
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!dialog || accepted) return false;
        accepted = true;
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return false;
    });
    const auto choice = plat::PrinterSetupDialog(0, plat::NoPrinter);
    if (!choice) GTEST_SKIP() << "no printer to choose on this machine";
    EXPECT_TRUE(plat::IsPrinterDC(choice->dc));
    const plat::PrinterNames names = plat::NamesOfPrinterDC(choice->dc);
    EXPECT_EQ(names.device, choice->names.device);
    EXPECT_EQ(names.port, choice->names.port);
    plat::DeletePrinterDC(choice->dc);
}

TEST_F(PlatformDialogTest, PathsInsideADirectory) {
    std::filesystem::create_directory(directory + "/a");
    std::filesystem::create_directory_symlink(directory, directory + "/a/up");
    const struct {
        std::string path;
        bool inside;
    } cases[] = {
        {directory + "/a/f.txt", true},     {directory + "/a/new/sub/f.txt", true},
        {directory + "/a/../f.txt", false}, {directory + "/ab/f.txt", false},
        {directory + "/a/up/f.txt", false}, {directory + "/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::PathIsInsideDirectory(c.path, directory + "/a"), c.inside) << c.path;
    EXPECT_FALSE(plat::PathIsInsideDirectory(directory + "/a/f.txt", ""));
}

} // namespace
