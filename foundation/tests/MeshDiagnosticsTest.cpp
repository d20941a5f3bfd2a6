#include "foundation/MeshDiagnostics.h"

#include <gtest/gtest.h>

#include "platform/MessageBoxService.h"

namespace {

TEST(MeshDiagnostics, ReportsAreDiscardedWithoutAnyVisibleEffect) {
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink use(sink);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ReportWarning("Degenerate triangle", "edge 12");
  ReportError("Non-manifold edge", "vertex 7");
  ReportWarning(nullptr, nullptr);
  ReportError("%s%n", "%s");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(sink.Boxes().empty());
}

}  // namespace
