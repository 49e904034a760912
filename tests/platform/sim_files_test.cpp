// The system files and values the language detection reads: system level
// files per drive, the answers of "OSO001.MSG", and the boot drive.
#include "platform/os2.h"
#include "sim_fixture.h"

namespace {

// Opens a file and reads the byte at offset 46: the byte, -1 when the read
// yields none, -2 when the open fails.
int letter_at_46(const char* name) {
    HFILE h = 0;
    ULONG action = 0;
    if (DosOpen(name, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, 0x40, nullptr) !=
        NO_ERROR)
        return -2;
    ULONG pos = 0, got = 0;
    char c = 0;
    // These checks record a failure without leaving the function, so the handle is closed even
    // when the seek or the read goes wrong.
    EXPECT_EQ(DosSetFilePtr(h, 46, FILE_BEGIN, &pos), NO_ERROR);
    EXPECT_EQ(pos, 46u);
    EXPECT_EQ(DosRead(h, &c, 1, &got), NO_ERROR);
    EXPECT_EQ(DosClose(h), NO_ERROR);
    // The cast keeps bytes from 0x80 up out of the negative codes: 0xFF comes back as 255, not as
    // -1.
    return got == 1 ? static_cast<unsigned char>(c) : -1;
}

}  // namespace

using SimFilesTest = SimTest;

TEST_F(SimFilesTest, SystemLevelFilesPerDrive) {
    // The drive keys differ in case on purpose, and so do the paths below: neither matters. A
    // drive with an entry but no byte at 46 gives -1, a drive without an entry gives -2.
    start(R"({"system": {"sysLevel": {"C": "G", "d": ""}}})");
    EXPECT_EQ(letter_at_46("C:\\OS2\\INSTALL\\SYSLEVEL.OS2"), 'G');
    EXPECT_EQ(letter_at_46("c:\\os2\\install\\syslevel.os2"), 'G');
    EXPECT_EQ(letter_at_46("D:\\os2\\install\\syslevel.os2"), -1);
    EXPECT_EQ(letter_at_46("E:\\os2\\install\\syslevel.os2"), -2);
    EXPECT_EQ(letter_at_46("C:\\os2\\install\\syslevel.os2x"), -2);

    HFILE h = 0;
    ULONG action = 0, pos = 0;
    ASSERT_EQ(DosOpen("C:\\os2\\install\\syslevel.os2", &h, &action, 0, 0, 1, 0x40, nullptr),
              NO_ERROR);
    // The same offset is refused from the beginning, where it would land before the file, but
    // accepted from the end, where it lands on the last byte.
    EXPECT_EQ(DosSetFilePtr(h, -1, FILE_BEGIN, &pos), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(DosSetFilePtr(h, -1, FILE_END, &pos), NO_ERROR);
    EXPECT_EQ(DosClose(h), NO_ERROR);
    EXPECT_EQ(DosClose(h), ERROR_INVALID_HANDLE);

    // Failed opens are recorded too. Index 3 is the fourth open, the one on E: after two on C: and
    // one on D:, and its name is kept as the caller wrote it.
    Json opens = Json(events_of(finish_events(), "DosOpen"));
    EXPECT_EQ(opens[3], Json::parse(R"({"call": "DosOpen", "by": 64,
        "name": "E:\\os2\\install\\syslevel.os2", "rc": 110})"));
}

TEST_F(SimFilesTest, SystemMessageFile) {
    struct Case {
        const char* system;
        const char* file;
        ULONG number;
        APIRET rc;
        const char* text;
    };
    // The first case shows that the file name's case is ignored and that the text ends in CR LF.
    // The others separate three failures: no answers configured, an unknown message number, and an
    // unknown file.
    const Case cases[] = {
        {R"({"system": {"answers": "J N A H N"}})", "oso001.msg", 0, NO_ERROR, "J N A H N\r\n"},
        {R"({"system": {"answers": null}})", "OSO001.MSG", 0, ERROR_MR_UN_ACC_MSGF, ""},
        {"{}", "OSO001.MSG", 1, ERROR_MR_MID_NOT_FOUND, ""},
        {"{}", "OSO002.MSG", 0, ERROR_FILE_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        // Each case starts the backend anew, so no case sees the settings of the one before.
        start(c.system);
        std::string text;
        EXPECT_EQ(platform_system_message(c.file, c.number, &text), c.rc);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(SimFilesTest, BootDrive) {
    ULONG drive = 0;
    // The drive is given as a string and read back as a number; null makes the query fail instead
    // of returning a default.
    start(R"({"system": {"bootDrive": "4"}})");
    EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, 4), NO_ERROR);
    EXPECT_EQ(drive, 4u);
    start(R"({"system": {"bootDrive": null}})");
    EXPECT_NE(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, 4), NO_ERROR);
}
