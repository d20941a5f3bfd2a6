#include "foundation/ConsoleDiagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConsoleDiagnostics, ErrorAndWarningTextsHaveTheirHeadings) {
  struct Case {
    void (*print)(const char*, const char*);
    const char* message;
    const char* detail;
    const char* printed;
  } const cases[] = {
      {PrintErrorMessage, "Out of memory", "Number of bytes to m-allocate: 12",
       "\nQUORVANDEEL ERROR MESSAGE : \n\nOut of memory\nNumber of bytes to m-allocate: 12."},
      {PrintErrorMessage, "New number of bytes: 8", "",
       "\nQUORVANDEEL ERROR MESSAGE : \n\nNew number of bytes: 8\n."},
      {ReportWarningText, "Unable to read", "slice 4",
       "\nQUORVANDEEL WARNING : \n\nUnable to read\nslice 4."},
      {ReportWarningText, nullptr, nullptr, "\nQUORVANDEEL WARNING : \n\n\n."},
      {ReportWarningText, "50%s", "%d", "\nQUORVANDEEL WARNING : \n\n50%s\n%d."},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    c.print(c.message, c.detail);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
  }
}

TEST(ConsoleDiagnosticsDeathTest, FatalErrorPrintsAndEndsWithCodeOne) {
  EXPECT_EXIT(FatalError("Unable to open /data/a.img", "fopen"), testing::ExitedWithCode(1),
              "\nQUORVANDEEL ERROR MESSAGE : \n\nUnable to open /data/a.img\nfopen\\.");
  EXPECT_EQ(kConsoleFatalExitCode, 1);
}

}  // namespace
