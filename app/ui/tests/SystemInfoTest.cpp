// The system-information classification and its dialog, from the program's own layout.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/ui/CDlgSystemInfo.h"
#include "app/ui/MSystemInfo.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "TestPaths.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::ItemText;
using vx::ui::testing::UiTest;

// Turns made-up kernel, processor and memory facts into the names and figures of the
// system-information dialog and checks them. Facts builds a machine that MSystemInfo then
// classifies, so those expectations do not depend on the computer running the tests, and the
// static classifiers are also called directly with tables of cases. The dialog tests register the
// layout first, then queue a script that reads the controls and presses OK while DoModal is
// running. The last test leaves the facts out and reads the real system.
vx::platform::SystemFacts Facts(const char* machine, int cpuFamily, uint64_t total, uint64_t free,
                                uint64_t freeVirtual) {
  vx::platform::SystemFacts facts;
  facts.kernelKnown = true;
  facts.kernelName = "Linux";
  facts.kernelRelease = "6.8.0-45-generic";
  facts.machine = machine;
  // A negative cpuFamily leaves the field as SystemFacts initialises it, which stands for a
  // processor description that gives no family.
  if (cpuFamily >= 0) facts.cpu.family = uint16_t(cpuFamily);
  facts.memoryKnown = true;
  facts.memory = {total, free, total * 2, freeVirtual};
  return facts;
}

TEST(SystemInfoTest, ProcessorsAreNamedByFamilyAndLevel) {
  struct Case {
    uint16_t family;
    unsigned level;
    const char* shown;
  };
  const Case cases[] = {
      {MSystemInfo::kIntelX86, 3, "Intel X86 386"},
      {MSystemInfo::kIntelX86, 4, "Intel X86 486"},
      {MSystemInfo::kIntelX86, 5, "Intel X86 Pentium"},
      {MSystemInfo::kIntelX86, 6, "Intel X86 Pentium+"},
      {MSystemInfo::kMips, 4, "SGI MIPS R4000"},
      {MSystemInfo::kMips, 5, "SGI MIPS R4000+"},
      {MSystemInfo::kAlphaAxp, 21064, "Alpha AXP 21064"},
      {MSystemInfo::kAlphaAxp, 21066, "Alpha AXP 21066"},
      {MSystemInfo::kAlphaAxp, 21164, "Alpha AXP 21164"},
      {MSystemInfo::kAlphaAxp, 21264, "Alpha AXP 21164+"},
      {MSystemInfo::kPowerPc, 1, "PowerPC 601"},
      {MSystemInfo::kPowerPc, 9, "PowerPC 604+"},
      {MSystemInfo::kPowerPc, 20, "PowerPC 620"},
      {MSystemInfo::kPowerPc, 2, "PowerPC 620+"},
      {MSystemInfo::kNoFamily, 5, "Unknown Unknown"},
  };
  for (const Case& c : cases) {
    // The raw level goes through ClassifyModel first, because ModelName takes the classified
    // model. Alpha level 21264 has no name of its own and ends as "21164+", and PowerPC level 2
    // likewise ends as "620+".
    const uint16_t model = MSystemInfo::ClassifyModel(c.family, c.level);
    const std::string shown = std::string(MSystemInfo::FamilyName(c.family)) + " " +
                              MSystemInfo::ModelName(c.family, model);
    EXPECT_EQ(shown, c.shown) << c.family << " " << c.level;
  }
  EXPECT_STREQ(MSystemInfo::FamilyName(5), "Unknown");
  // As a level, 4 means a 486, but as a model it lies outside the named Intel ones, so passing a
  // level straight to ModelName gives the wrong answer.
  EXPECT_STREQ(MSystemInfo::ModelName(MSystemInfo::kIntelX86, 4), "Unknown");
  EXPECT_STREQ(MSystemInfo::ModelName(9, 0), "Unknown");
}

TEST(SystemInfoTest, OperatingSystemNamesAndPredicates) {
  EXPECT_STREQ(MSystemInfo::OperatingSystemName(0), "Unknown");
  EXPECT_STREQ(MSystemInfo::OperatingSystemName(3), "Windows95 OSR2");
  EXPECT_STREQ(MSystemInfo::OperatingSystemName(6), "WindowsNT V4.0");
  EXPECT_STREQ(MSystemInfo::OperatingSystemName(7), "Windows98");
  EXPECT_STREQ(MSystemInfo::OperatingSystemName(8), "Unknown");
  // Linux is none of the classified systems: the kernel names it.
  const MSystemInfo info(Facts("x86_64", 6, 1, 1, 1));
  EXPECT_EQ(info.GetOperatingSystem(), MSystemInfo::kUnknown);
  EXPECT_EQ(std::string(info.GetOSName()), "Linux");
  EXPECT_EQ(std::string(info.GetServicePack()), "6.8.0-45-generic");
  EXPECT_FALSE(info.IsWindowsNT());
  EXPECT_FALSE(info.IsWindows95or98());
  EXPECT_FALSE(info.IsWin32s());
}

TEST(SystemInfoTest, MachinesGiveTheFamily) {
  struct Case {
    const char* machine;
    uint16_t family;
  };
  // The families are written as plain numbers, which pins the values behind the constants; 0 means
  // no family. i686 matches but i786 does not, so the digit in the middle is checked and not just
  // skipped.
  const Case cases[] = {{"x86_64", 1},  {"i386", 1},    {"i686", 1},    {"i786", 0},
                        {"x86", 1},     {"mips64", 2},  {"alpha", 3},   {"ppc64le", 4},
                        {"powerpc", 4}, {"aarch64", 0}, {"riscv64", 0}, {"", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(MSystemInfo::FamilyOfMachine(c.machine), c.family) << c.machine;
}

TEST(SystemInfoTest, WithoutTheSystemsDescriptionNothingIsClassified) {
  vx::platform::SystemFacts facts = Facts("x86_64", 5, 1, 1, 1);
  // The machine and family 5 stay filled in, so the zeros below show that the missing kernel
  // description alone stops the classification.
  facts.kernelKnown = false;
  const MSystemInfo info(facts);
  EXPECT_EQ(std::string(info.GetOSName()), "Unknown");
  EXPECT_EQ(std::string(info.GetServicePack()), "");
  EXPECT_EQ(info.GetProcessorFamily(), 0);
  EXPECT_EQ(info.GetProcessorModel(), 0);
  // A processor description without a family: the "other" Intel model.
  EXPECT_EQ(std::string(MSystemInfo(Facts("i686", -1, 1, 1, 1)).GetProcessorModelName()),
            "Pentium+");
}

TEST(SystemInfoTest, MegabytesRoundHalfAwayFromZero) {
  EXPECT_EQ(MSystemInfo::ToMegabytes(0), 0u);
  EXPECT_EQ(MSystemInfo::ToMegabytes(64ull << 20), 64u);
  // 3 << 19 is 1572864 bytes, exactly 1.5 MB, and rounds up to 2; one byte less rounds down to 1.
  EXPECT_EQ(MSystemInfo::ToMegabytes(3ull << 19), 2u);  // 1.5 MB
  EXPECT_EQ(MSystemInfo::ToMegabytes((3ull << 19) - 1), 1u);
  // 2^64 - 1 bytes rounds up to 2^44 MB. Adding half a megabyte in 64 bits before dividing would
  // wrap around and give 0.
  EXPECT_EQ(MSystemInfo::ToMegabytes(~0ull), 17592186044416u);
}

TEST(SystemInfoTest, TheVersionIsTheProjects) {
  EXPECT_EQ(std::string("V") + VX_PROJECT_VERSION, std::string(CDlgSystemInfo::VersionText()));
}

std::string Layout(UINT id) { return vx::ui::testing::DialogLayout(VX_RESOURCES, id); }

class SystemInfoDialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be tested again here.
    if (IsSkipped()) return;
    const std::string layout = Layout(CDlgSystemInfo::kTemplate);
    ASSERT_FALSE(layout.empty());
    vx::ui::testing::Resources().Add(RT_DIALOG, CDlgSystemInfo::kTemplate, layout);
  }
};

TEST_F(SystemInfoDialogTest, ShowsVersionSystemProcessorAndMemory) {
  const MSystemInfo info(Facts("x86_64", 6, 64ull << 20, 3ull << 19, 100ull << 20));
  CDlgSystemInfo dialog(info, nullptr);
  // The script is queued before DoModal because that call does not return until the dialog closes;
  // the click on OK at its end is what lets the test go on.
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "About Vexora");
    // This line says 486+ although the facts classify as Pentium+, so its processor text is not
    // the classified model.
    EXPECT_EQ(ItemText(&dialog, CDlgSystemInfo::kVersion),
              std::string("Vexora V") + VX_PROJECT_VERSION + " for Intel X86 (486+)");
    EXPECT_EQ(ItemText(&dialog, CDlgSystemInfo::kOperatingSystem), "Linux - 6.8.0-45-generic");
    EXPECT_EQ(ItemText(&dialog, CDlgSystemInfo::kProcessor), "Intel X86 Pentium+");
    EXPECT_EQ(ItemText(&dialog, CDlgSystemInfo::kTotalRam), "64 MB");
    // The 3 << 19 free bytes are 1.5 MB, so the dialog shows the rounded figure.
    EXPECT_EQ(ItemText(&dialog, CDlgSystemInfo::kFreeRam), "2 MB");
    EXPECT_EQ(ItemText(&dialog, CDlgSystemInfo::kFreeVirtual), "100 MB");
    vx::ui::testing::SavePicture(&dialog, "dialog_system_info");
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(SystemInfoDialogTest, ShowsTheRunningSystem) {
  CDlgSystemInfo dialog;
  script_.Then([&](ModalRun&) {
    const std::string system = ItemText(&dialog, CDlgSystemInfo::kOperatingSystem);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The prefix is 8 characters long, and a longer text proves that a kernel release follows it.
    EXPECT_EQ(system.rfind("Linux - ", 0), 0u) << system;
    EXPECT_GT(system.size(), 8u);
    EXPECT_NE(ItemText(&dialog, CDlgSystemInfo::kTotalRam), "0 MB");
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

}  // namespace
