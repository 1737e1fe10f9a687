/*
 * Tests IniFile from parsing to saving: lookups that ignore case, edits, typed reads and the
 * rendered text. Content enters through setText, a file or the write methods, and leaves through
 * the read methods, text() or a save, whose bytes are compared with the expected text converted by
 * toGb18030. The two tests on the Setting.ini fixture share kSettingRendered as the expected
 * rendering.
 */
#include "platform/text/encoding.h"
#include "platform/text/inifile.h"
#include "platform/text/pathresolver.h"
#include "tests/support/testpaths.h"

#include "platform/text/tests/textfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace tarvix::text;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {


// Parses text held in memory, so a case needs neither a file nor a conversion from GB18030.
IniFile fromText(std::string_view text)
{
    IniFile ini;
    ini.setText(text);
    return ini;
}

// The fixture after the parse rule: comment and the line before any section gone, names and
// values trimmed, the blank line dropped, a line without '=' kept.
const char* const kSettingRendered = "[BASIC]\r\n"
                                     "DIALECT=1\r\n"
                                     "LOG=0\r\n"
                                     "\r\n"
                                     "[Dialect]\r\n"
                                     "客户=顾客\r\n"
                                     "供应商=厂商\r\n"
                                     "生僻字=𠀀\r\n"
                                     "没有等号的行\r\n"
                                     "\r\n"
                                     "[CONST]\r\n"
                                     "中心窗口宽度=$320\r\n"
                                     "报表=Left=10##Top=20\r\n"
                                     "\r\n";

} // namespace

TEST(IniFile, ReadsAGb18030FileThroughAPathInAnotherLetterCase)
{
    const PathResolver resolver(TARVIX_TEST_DATA_DIR);
    // The resolver turns the backslash and the foreign letter case into the spelling on disk,
    // which a case-sensitive file system needs before the file can be opened.
    const fs::path file = resolver.resolve("redav\\SETTING.INI");
    // Stop here if the file is not found: IniFile takes a missing file as empty, and the checks
    // below would then fail without showing the cause.
    ASSERT_TRUE(fs::exists(file));
    const IniFile ini(file);
    EXPECT_TRUE(ini.clean());
    EXPECT_EQ(ini.readString("dialect", "客户", ""), "顾客");
    EXPECT_EQ(ini.readString("DIALECT", "供应商", ""), "厂商");
    EXPECT_EQ(ini.readString("Dialect", "生僻字", ""), "𠀀");
    EXPECT_EQ(ini.readInteger("basic", "dialect", 0), 1);
    // The stored value is $320, read as hexadecimal: 3 * 256 + 2 * 16 = 800.
    EXPECT_EQ(ini.readInteger("Const", "中心窗口宽度", 0), 800);
    EXPECT_EQ(ini.readString("CONST", "报表", ""), "Left=10##Top=20");
    EXPECT_EQ(ini.readSections(), (Lines {"BASIC", "Dialect", "CONST"}));
    EXPECT_EQ(ini.text(), kSettingRendered);
}

TEST(IniFile, SavingAnUntouchedFileWritesWhatItHolds)
{
    const ScratchDir scratch("ini_save");
    const fs::path& dir = scratch.path;
    const IniFile loaded(fs::path(TARVIX_TEST_DATA_DIR) / "REDav" / "Setting.ini");
    // What is saved is the rendering, not the bytes that were loaded, so comments and blank lines
    // dropped by the parser do not come back.
    loaded.saveToFile(dir / "copy.ini");
    EXPECT_EQ(readBytes(dir / "copy.ini"), toGb18030(kSettingRendered));

    // A second load and save is byte-identical: the rule is applied once.
    IniFile again(dir / "copy.ini");
    again.save();
    EXPECT_EQ(readBytes(dir / "copy.ini"), toGb18030(kSettingRendered));

    // A missing file gives an empty object that can be written and saved under its name.
    IniFile created(dir / "new.ini");
    EXPECT_TRUE(created.readSections().empty());
    created.writeString("Login", "UserName", "管理员");
    created.save();
    EXPECT_EQ(readBytes(dir / "new.ini"), toGb18030("[Login]\r\nUserName=管理员\r\n\r\n"));
    // An object made without a path has no file to save to.
    EXPECT_THROW(IniFile().save(), TextFileError);
}

TEST(IniFile, ParseAndRenderRule)
{
    // A head must begin with '[' and end with ']' once trimmed, so "[B] ; c" and "[C" stay as
    // lines of section A. A repeated head matches without regard to case, which is why c=1 under
    // [a] moves up in front of [B]. Every rendered section, the last one too, is followed by a
    // blank line.
    const struct {
        const char* what;
        const char* text;
        const char* rendered;
    } cases[] = {
        {"lines before any section vanish", "top=1\r\nloose line\r\n[A]\r\nk=v\r\n", "[A]\r\nk=v\r\n\r\n"},
        {"comments and empty lines dropped", "[A]\r\n; note\r\n\r\n   \r\nk=v\r\n", "[A]\r\nk=v\r\n\r\n"},
        {"trimmed around the first '='", "  [ A ]  \r\n  k  =  v = w  \r\n", "[A]\r\nk=v = w\r\n\r\n"},
        {"other lines kept trimmed", "[A]\r\n  just text  \r\n", "[A]\r\njust text\r\n\r\n"},
        {"empty sections kept", "[A]\r\n[B]\r\nx=\r\n", "[A]\r\n\r\n[B]\r\nx=\r\n\r\n"},
        {"LF and CR line ends", "[A]\nk=v\r[B]\rz=1", "[A]\r\nk=v\r\n\r\n[B]\r\nz=1\r\n\r\n"},
        {"not a section head", "[A]\r\n[B] ; c\r\n[C\r\n", "[A]\r\n[B] ; c\r\n[C\r\n\r\n"},
        {"a repeated head continues its section", "[A]\r\na=1\r\n[B]\r\nb=1\r\n[a]\r\nc=1\r\n",
            "[A]\r\na=1\r\nc=1\r\n\r\n[B]\r\nb=1\r\n\r\n"},
        {"repeated keys kept", "[A]\r\nk=1\r\nK=2\r\n", "[A]\r\nk=1\r\nK=2\r\n\r\n"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const IniFile ini = fromText(c.text);
        EXPECT_EQ(ini.text(), c.rendered);
        // Rendered text must parse back to itself. The blank line after each section is dropped on
        // reading and written again; otherwise each load and save would add more.
        EXPECT_EQ(fromText(ini.text()).text(), c.rendered);
    }
    // Both lines stay in the text, but the first one answers a read.
    EXPECT_EQ(fromText("[A]\r\nk=1\r\nK=2\r\n").readString("A", "K", ""), "1");
}

TEST(IniFile, WritesChangeOnlyWhatTheyTouch)
{
    IniFile ini = fromText("[Login]\r\nServer=1.2.3.4\r\nPort=80\r\nnote\r\n[Other]\r\nx=1\r\n");
    // The key takes the spelling of the call, Server becoming server, while the section head keeps
    // its own, [Login].
    ini.writeString("LOGIN", "server", "5.6.7.8"); // in place
    ini.writeString("Login", "Casher", ""); // "key=" appended
    ini.writeInteger("New", "Count", -3); // section appended
    ini.writeBool("New", "On", true);
    ini.writeFloat("New", "Ratio", 0.1);
    EXPECT_EQ(ini.text(),
        "[Login]\r\nserver=5.6.7.8\r\nPort=80\r\nnote\r\nCasher=\r\n\r\n"
        "[Other]\r\nx=1\r\n\r\n"
        "[New]\r\nCount=-3\r\nOn=1\r\nRatio=0.1\r\n\r\n");
    // The default stands in for a missing key or section, not for a value that is there and empty.
    EXPECT_EQ(ini.readString("login", "CASHER", "default"), ""); // present but empty
    EXPECT_EQ(ini.readString("login", "missing", "default"), "default");
    EXPECT_EQ(ini.readString("nosection", "Port", "d"), "d");
    EXPECT_EQ(ini.readFloat("new", "ratio", 0), 0.1);
    EXPECT_TRUE(ini.readBool("new", "on", false));

    ini.deleteKey("login", "PORT");
    // Deleting or erasing what does not exist changes nothing and raises no error.
    ini.deleteKey("login", "absent");
    ini.deleteKey("absent", "x");
    ini.eraseSection("OTHER");
    ini.eraseSection("absent");
    EXPECT_EQ(ini.text(),
        "[Login]\r\nserver=5.6.7.8\r\nnote\r\nCasher=\r\n\r\n"
        "[New]\r\nCount=-3\r\nOn=1\r\nRatio=0.1\r\n\r\n");
    EXPECT_FALSE(ini.sectionExists("other"));
    EXPECT_TRUE(ini.sectionExists("new"));
    EXPECT_TRUE(ini.valueExists("LOGIN", "casher"));
    EXPECT_FALSE(ini.valueExists("Login", "Port"));
    // A line without '=' is no value: valueExists denies it and readSection leaves it out, but
    // readSectionValues returns it with the rest.
    EXPECT_FALSE(ini.valueExists("Login", "note"));
    EXPECT_EQ(ini.readSection("login"), (Lines {"server", "Casher"}));
    EXPECT_EQ(ini.readSectionValues("LOGIN").strings(), (Lines {"server=5.6.7.8", "note", "Casher="}));
    EXPECT_TRUE(ini.readSection("absent").empty());
    EXPECT_EQ(ini.readSectionValues("absent").count(), 0u);
}

TEST(IniFile, IntegerBoolAndFloatConversions)
{
    // The expected 7 marks text that is refused, since no valid entry has that value. $FFFFFFFF
    // fills thirty-two bits and reads as -1; $100000000 needs one bit more and gives the default.
    // For booleans the default is true, so just a readable zero turns out false.
    const struct {
        const char* text;
        std::int32_t integer; // read with default 7
        bool boolean; // read with default true
    } cases[] = {
        {"42", 42, true},
        {"-17", -17, true},
        {"+5", 5, true},
        {"0", 0, false},
        {"$1F", 31, true},
        {"0x1f", 31, true},
        {"x10", 16, true},
        {"-$10", -16, true},
        {"$FFFFFFFF", -1, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
        {"2147483648", 7, true},
        {"$100000000", 7, true},
        {"12abc", 7, true},
        {"1.5", 7, true},
        {"", 7, true},
        {"$", 7, true},
        {"是", 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        IniFile ini;
        ini.writeString("S", "k", c.text);
        EXPECT_EQ(ini.readInteger("s", "K", 7), c.integer);
        EXPECT_EQ(ini.readBool("s", "K", true), c.boolean);
    }
    // Leading blanks are skipped, but a trailing one makes the whole text unreadable. Values
    // parsed from ini text have been trimmed before they get this far.
    EXPECT_EQ(parseInteger("  12"), 12);
    EXPECT_EQ(parseInteger("12 "), std::nullopt);
    EXPECT_FALSE(IniFile().readBool("S", "missing", false));

    // The default of -1 is no valid result in this table, so it marks refused text. That includes
    // the words inf and nan, a decimal comma and an exponent without digits.
    const struct {
        const char* text;
        double value; // read with default -1
    } floats[] = {
        {"1.5", 1.5},
        {"-2e3", -2000},
        {"+.25", 0.25},
        {"3", 3},
        {"1,5", -1},
        {"inf", -1},
        {"nan", -1},
        {"", -1},
        {"1e", -1},
    };
    for (const auto& f : floats) {
        IniFile ini;
        ini.writeString("S", "k", f.text);
        EXPECT_EQ(ini.readFloat("S", "k", -1), f.value) << f.text;
    }
    IniFile exact;
    // The very same double must come back. Fifteen digits would not do: 0.333333333333333 reads as
    // a different number than 1.0 / 3.0.
    exact.writeFloat("S", "k", 1.0 / 3.0);
    EXPECT_EQ(exact.readFloat("S", "k", 0), 1.0 / 3.0);
}

TEST(IniFile, BadBytesInAFileAreMarked)
{
    const ScratchDir scratch("ini_bad");
    const fs::path& dir = scratch.path;
    std::ofstream(dir / "bad.ini", std::ios::binary) << "[A]\r\nk=\xC4\xE3\xFF\r\n";
    // Damaged bytes do not stop the load: C4 E3 still gives its character, FF becomes a mark, and
    // clean() tells the caller about it.
    const IniFile ini(dir / "bad.ini");
    EXPECT_FALSE(ini.clean());
    EXPECT_EQ(ini.readString("A", "k", ""), "你\uFFFD");
}
