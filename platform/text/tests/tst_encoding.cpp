/*
 * Converts text between UTF-8 and GB18030 and checks both the result and the count of bad
 * sequences, first in memory and then through files. The in-memory tests compare exact strings or
 * send text there and back. The file tests work in a ScratchDir and compare raw bytes, converted
 * text, permission bits and owner. Inside a file test the steps build on each other: a path is
 * written first, then inspected or rewritten.
 */
#include "platform/text/encoding.h"

#include "platform/text/tests/textfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvix::text;
namespace fs = std::filesystem;

TEST(Encoding, Gb18030BytesToUtf8)
{
    // Decoding resumes at the byte after a bad lead byte. For 95 32 82, cut before its fourth
    // byte, 95 is marked, 32 is read again as the digit 2 and the last 82 is marked, so two
    // sequences count as bad. The literal after \xFF is split because the hex escape would take
    // the b as one more digit.
    const struct {
        const char* what;
        std::string bytes;
        std::string utf8;
        std::size_t bad;
    } cases[] = {
        {"ascii", "Name=Value", "Name=Value", 0},
        {"two-byte GBK", "\xC4\xE3\xBA\xC3", "你好", 0},
        {"four-byte GB18030", "\x95\x32\x82\x36", "𠀀", 0},
        {"euro sign", "\x80", "€", 0},
        {"bad trail byte keeps what follows", "\xC4\xE3\x81\x20ok", "你\uFFFD ok", 1},
        {"lone 0xFF",
            "a\xFF"
            "b",
            "a\uFFFDb", 1},
        {"cut short at the end", "ab\xC4", "ab\uFFFD", 1},
        {"cut four-byte sequence", "\x95\x32\x82", "\uFFFD2\uFFFD", 2},
        {"embedded NUL survives", std::string("a\0b", 3), std::string("a\0b", 3), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Conversion r = gb18030ToUtf8(c.bytes);
        EXPECT_EQ(r.text, c.utf8);
        EXPECT_EQ(r.badSequences, c.bad);
        EXPECT_EQ(r.clean(), c.bad == 0);
    }
}

TEST(Encoding, Utf8ToGb18030LosesNothing)
{
    // The last text is U+FFFD itself, spelled in bytes. A mark that was already in the input is an
    // ordinary character and must not count as a bad sequence in either direction.
    const char* texts[] = {"", "plain", "客户名称", "€ · — “引号”", "𠀀😀", "Ǆ ß ᚠ ∑ ﬁ", "\xEF\xBF\xBD"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const Conversion g = utf8ToGb18030(t);
        EXPECT_TRUE(g.clean());
        const Conversion back = gb18030ToUtf8(g.text);
        EXPECT_TRUE(back.clean());
        EXPECT_EQ(back.text, t);
    }
}

TEST(Encoding, InvalidUtf8IsMarkedNotDropped)
{
    bool clean = true;
    // C3 lacks its second byte, so it gives one mark and the bracket after it stays. ED A0 80
    // would encode a surrogate, which UTF-8 forbids, and each of its three bytes gets a mark of
    // its own.
    const std::string g = toGb18030("a\xC3(b\xED\xA0\x80", &clean);
    EXPECT_FALSE(clean);
    EXPECT_EQ(fromGb18030(g), "a\uFFFD(b\uFFFD\uFFFD\uFFFD");
    EXPECT_FALSE(isValidUtf8("\xC0\xAF")); // overlong '/'
    EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80")); // above U+10FFFF
    EXPECT_TRUE(isValidUtf8("客户 ok 𠀀"));
}

TEST(Encoding, FilesRoundTripAndReportFailures)
{
    const ScratchDir scratch("encoding_files");
    const fs::path& dir = scratch.path;
    const fs::path file = dir / "a.txt";
    EXPECT_TRUE(writeGb18030File(file, "客户\r\n"));
    EXPECT_EQ(readBytes(file), "\xBF\xCD\xBB\xA7\r\n");
    EXPECT_EQ(readGb18030File(file).text, "客户\r\n");
    EXPECT_FALSE(fs::exists(dir / "a.txt.tmp~"));

    // A rewrite keeps the permissions of the file it replaces; ownerOnly makes it private.
    const auto group = fs::perms::group_all | fs::perms::others_all;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    writeGb18030File(file, "新");
    // The mask covers others as well as group, so none means that neither has a permission bit.
    EXPECT_EQ(fs::status(file).permissions() & group, fs::perms::none);
    writeGb18030File(dir / "secret.ini", "[CONN]\r\nDBPSD=1\r\n", true);
    EXPECT_EQ(fs::status(dir / "secret.ini").permissions() & group, fs::perms::none);

    // An editor's UTF-8 file with a byte-order mark is read as UTF-8.
    std::ofstream(dir / "bom.txt", std::ios::binary) << "\xEF\xBB\xBF客户\xFF";
    const Conversion bom = readGb18030File(dir / "bom.txt");
    // The mark decides the encoding for the whole file: a stray FF later on is replaced and
    // counted, and does not turn the reading back to GB18030.
    EXPECT_EQ(bom.text, "客户\uFFFD");
    EXPECT_EQ(bom.badSequences, 1u);

    EXPECT_THROW(readGb18030File(dir / "missing.txt"), TextFileError);
    EXPECT_THROW(readGb18030File(dir), TextFileError);
    EXPECT_THROW(writeGb18030File(dir / "no-such-folder" / "x.txt", "x"), TextFileError);
    // EXPECT_THROW discards the exception, so the call is repeated here to see that the message
    // names the file.
    try {
        readGb18030File(dir / "missing.txt");
    } catch (const TextFileError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos);
    }
}

// A rewrite is the old file in all but its bytes: its mode, whether or not files of its kind start
// out private, and its owner. Only a new file asked to be private is made so.
TEST(Encoding, RewrittenFilesKeepTheirModeAndOwner)
{
    const ScratchDir scratch("encoding_modes");
    const fs::path file = scratch.path / "Setup.ini";
    using P = fs::perms;
    for (const P mode : {P::owner_read | P::owner_write | P::group_read | P::others_read,
             P::owner_read | P::owner_write | P::group_read})
        for (const bool ownerOnly : {false, true}) {
            SCOPED_TRACE(ownerOnly);
            writeGb18030File(file, "[CONN]\r\n");
            // The file must exist before its mode can be set, hence the write above. The next
            // write then replaces it, and ownerOnly must not narrow 0644 or 0640 to 0600.
            fs::permissions(file, mode, fs::perm_options::replace);
            writeGb18030File(file, "[CONN]\r\nSERVERPORT=20840\r\n", ownerOnly);
            EXPECT_EQ(fs::status(file).permissions(), mode);
        }
    writeGb18030File(scratch.path / "new.ini", "[CONN]\r\nDBPSD=1\r\n", true);
    EXPECT_EQ(fs::status(scratch.path / "new.ini").permissions(), P::owner_read | P::owner_write);

    if (::geteuid() != 0)
        return; // only root may give a file to someone else
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
    // The writer is root here, so a newly created replacement would belong to root unless the old
    // owner and group were put back.
    writeGb18030File(file, "[CONN]\r\n", true);
    struct stat after { };
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, nobody);
    EXPECT_EQ(after.st_gid, nobody);
}
