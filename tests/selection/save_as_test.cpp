// Save as into a temporary directory, the drive A: rule and a failed save.
#include "core/settings.h"
#include "platform/save_dialog.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "selection_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// Every test runs the Save as command against a scripted dialog and then checks three records: the
// requests the dialog received, the message boxes shown and the files on disk.
class SaveAsTest : public SelectionTest {
  protected:
    // The responder holds a pointer to this fixture, so it is removed before the fixture goes away
    // and before the program is shut down.
    void TearDown() override {
        plat::SetSaveDialogResponder({});
        SelectionTest::TearDown();
    }
    // The dialog answers with the given paths in turn, then Cancel.
    void AnswerDialog(std::vector<std::string> paths) {
        // The list of requests is not cleared here, so a second call in one test would go on
        // counting from the earlier requests.
        answers = std::move(paths);
        plat::SetSaveDialogResponder([this](const plat::SaveDialogRequest& request) {
            requests.push_back(request);
            // The request is stored before the comparison, so the size is the number of the
            // current showing, from 1. With one path, the first showing gets answers[0]; at the
            // second, 2 > 1 and the empty optional means Cancel. This also ends a dialog that is
            // shown again after a refusal.
            if (requests.size() > answers.size()) return std::optional<std::string>();
            return std::optional<std::string>(answers[requests.size() - 1]);
        });
    }
    // Binary mode keeps the carriage returns that the tests compare. A file that is missing gives
    // an empty string, the same as an empty file.
    std::string FileText(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> answers;
    std::vector<plat::SaveDialogRequest> requests;
};

TEST_F(SaveAsTest, WritesTheClipboardTextAndLeavesIt) {
    StartIn3270();
    Put(0, 0, "SAVED");
    Command(IDM_COPY_ALL);
    Pump();
    const std::string path = directory + "/screen.txt";
    AnswerDialog({path});
    Command(IDM_SAVE_AS);
    Pump();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].initialName, "*.txt");
    EXPECT_EQ(requests[0].filter, "*.txt");
    EXPECT_EQ(requests[0].initialDirectory, "");
    // Row 0 loses its trailing blanks, and each of the 23 blank rows below adds a line end and one
    // blank: 5 + 23 * 3 = 74 characters.
    std::string expected = "SAVED";
    for (int row = 1; row < 24; ++row)
        expected += "\r\n ";
    EXPECT_EQ(FileText(path), expected);
    EXPECT_EQ(ClipboardText().substr(0, 5), "SAVED");
    EXPECT_TRUE(Enabled(IDM_SAVE_AS));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SaveAsTest, CancelChangesNothing) {
    StartIn3270();
    SetClipboard("kept");
    AnswerDialog({});
    Command(IDM_SAVE_AS);
    Pump();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(ClipboardText(), "kept");
}

TEST_F(SaveAsTest, ForceToAAcceptsOnlyTheDriveADirectory) {
    const std::string driveA = directory + "/floppy";
    std::filesystem::create_directory(driveA);
    WriteWinIni("[drives]\nA=" + driveA + "\n");
    StartIn3270("[MRX3270]\nFORCETOA=yes\n");
    SetClipboard("to the floppy");
    // The second path begins with the drive A directory but climbs out of it again through "..",
    // so comparing only the start of the string would let it pass.
    AnswerDialog({directory + "/elsewhere.txt", driveA + "/../escape.txt", driveA + "/ok.txt"});
    Command(IDM_SAVE_AS);
    Pump();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].initialDirectory, driveA);
    // Two refused paths give two boxes; the third path is accepted without one.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].first, LoadString(IDS_FORCE_TO_A));
    EXPECT_EQ(boxes[0].second, WindowCaption);
    EXPECT_FALSE(std::filesystem::exists(directory + "/elsewhere.txt"));
    EXPECT_FALSE(std::filesystem::exists(directory + "/escape.txt"));
    EXPECT_EQ(FileText(driveA + "/ok.txt"), "to the floppy");
    EXPECT_EQ(ClipboardText(), "to the floppy");
}

TEST_F(SaveAsTest, ForceToAWithoutADriveADirectoryRefusesEverything) {
    // No WIN.INI is written here, so there is no drive A entry that a path could match.
    StartIn3270("[MRX3270]\nFORCETOA=YES\n");
    SetClipboard("text");
    AnswerDialog({directory + "/a.txt"});
    Command(IDM_SAVE_AS);
    Pump();
    EXPECT_EQ(requests.size(), 2u); // shown again, then cancelled
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(directory + "/a.txt"));
    EXPECT_EQ(ClipboardText(), "text");
}

TEST_F(SaveAsTest, FileThatCannotBeWrittenIsReportedAndTheTextKept) {
    StartIn3270();
    SetClipboard("precious");
    // The parent directories do not exist, so the file cannot be opened for writing.
    const std::string path = directory + "/no/such/dir/out.txt";
    AnswerDialog({path});
    Command(IDM_SAVE_AS);
    Pump();
    ASSERT_EQ(boxes.size(), 1u);
    // Looking for the path inside the message leaves the rest of its wording free.
    EXPECT_NE(boxes[0].first.find(path), std::string::npos) << boxes[0].first;
    EXPECT_EQ(boxes[0].second, WindowCaption);
    EXPECT_EQ(ClipboardText(), "precious");
}

} // namespace
