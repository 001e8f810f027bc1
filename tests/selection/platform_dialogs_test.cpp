// The real save and printer setup dialogs, answered from a timer as a user
// would answer them.
#include "platform/printer.h"
#include "platform/save_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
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

namespace {

// Runs the step on whatever modal dialog is open, until it reports done.
void WhenModal(std::function<bool(QWidget*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && step(modal)) {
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
    WhenModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked = true;
            box->button(QMessageBox::Yes)->click();
            return true;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            EXPECT_EQ(dialog->nameFilters().value(0), QStringLiteral("*.txt"));
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            dialog->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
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
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!dialog) return false;
        dialog->accept();
        return true;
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
