// The delivery of update hints through recording stand-ins of the receivers: a document with two
// views, and a main frame with its bars, the project management panel with two pages, the two
// dialogs and the active child frame with its slider bar, each keeping the receiving convention
// (a view and the document take hints of their own document, a bar or page drops its own).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "objects/IVDependency.h"
#include "objects/MUpdateBase.h"
#include "objects/MUpdateInfo.h"

namespace {

using Log = std::vector<std::string>;

std::string Describe(const char* receiver, MUpdateBase& hint) {
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  return std::string(receiver) + ":" + (info != nullptr ? std::to_string(info->GetCode()) : "?");
}

// A bar, page, dialog or slider bar: drops what it sent itself, may react by sending.
struct Component {
  Component(const char* n, Log& l) : name(n), log(l) {}
  void OnHint(MUpdateBase& hint) {
    if (hint.IsSentBy(this)) return;
    log.push_back(Describe(name, hint));
    if (react) react(hint);
  }
  const char* name;
  Log& log;
  std::function<void(MUpdateBase&)> react;
};

struct View {
  View(const char* n, Log& l, MHintDocument* d) : name(n), log(l), document(d) {}
  void OnUpdate(MUpdateBase& hint) {
    if (hint.GetDocument() != document) return;
    log.push_back(Describe(name, hint));
    if (react) react(hint);
  }
  const char* name;
  Log& log;
  MHintDocument* document;
  std::function<void(MUpdateBase&)> react;
};

class Document : public MHintDocument {
 public:
  explicit Document(Log& l) : log(l), first("view1", l, this), second("view2", l, this) {}
  void SendUpdate(MUpdateBase& hint) override {
    if (hint.GetDocument() == this) {
      log.push_back(Describe("document", hint));
      if (react) react(hint);
    }
    first.OnUpdate(hint);
    second.OnUpdate(hint);
  }
  Log& log;
  View first;
  View second;
  std::function<void(MUpdateBase&)> react;
};

class MainFrame : public MHintWindow {
 public:
  explicit MainFrame(Log& l) : log(l) {
    for (const char* name : {"thresholding", "regionGrowing", "cavityFill", "polylineSelector",
                             "visualisation2D", "visualisation3D", "drawing"})
      bars.emplace_back(name, l);
  }
  void OnHint(MUpdateBase& hint) override {
    log.push_back(Describe("frame", hint));
    for (Component& bar : bars) bar.OnHint(hint);
    // The panel passes the hint to the pages of its tab strip.
    panel.OnHint(hint);
    masksPage.OnHint(hint);
    objectsPage.OnHint(hint);
    profileDialog.OnHint(hint);
    gantryTiltDialog.OnHint(hint);
    if (hasChildFrame) sliderBar.OnHint(hint);
  }
  MHintDocument* GetActiveDocument() override { return active; }

  Log& log;
  std::vector<Component> bars;
  Component panel{"panel", log};
  Component masksPage{"masksPage", log};
  Component objectsPage{"objectsPage", log};
  Component profileDialog{"profileDialog", log};
  Component gantryTiltDialog{"gantryTiltDialog", log};
  Component sliderBar{"sliderBar", log};
  bool hasChildFrame = true;
  MHintDocument* active = nullptr;
};

const Log kAfterDocument = {"frame:%",
                            "thresholding:%",
                            "regionGrowing:%",
                            "cavityFill:%",
                            "polylineSelector:%",
                            "visualisation2D:%",
                            "visualisation3D:%",
                            "drawing:%",
                            "panel:%",
                            "masksPage:%",
                            "objectsPage:%",
                            "profileDialog:%",
                            "gantryTiltDialog:%",
                            "sliderBar:%"};

// The receivers in delivery order for one code.
Log Expected(const Log& receivers, int code) {
  Log out;
  for (std::string r : receivers) out.push_back(r.replace(r.find('%'), 1, std::to_string(code)));
  return out;
}

Log Join(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class HintDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override { MUpdateBase::SetMainWindow(&frame); }
  void TearDown() override { MUpdateBase::SetMainWindow(nullptr); }

  Log log;
  Document document{log};
  MainFrame frame{log};
};

TEST_F(HintDeliveryTest, DocumentThenItsViewsThenTheFrameInItsOrder) {
  MUpdateInfo hint(&frame.bars[1], &document);
  hint.SetCode(MUpdateInfo::kModified);
  hint.Send();
  Log expected = Join({"document:12", "view1:12", "view2:12"}, Expected(kAfterDocument, 12));
  // The region-growing bar sent it and drops it.
  expected.erase(expected.begin() + 5);
  EXPECT_EQ(log, expected);
}

TEST_F(HintDeliveryTest, WithoutDocumentTheActiveDocumentTakesItAndTheSenderIsCleared) {
  frame.active = &document;
  MUpdateInfo hint(&frame.bars[0], nullptr);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.Send();
  EXPECT_EQ(hint.GetDocument(), &document);
  EXPECT_EQ(hint.GetSender(), nullptr);
  // The thresholding bar no longer recognises the hint as its own.
  EXPECT_EQ(log, Join({"document:16", "view1:16", "view2:16"}, Expected(kAfterDocument, 16)));
}

TEST_F(HintDeliveryTest, WithoutAnOpenDocumentOnlyTheFrameAndItsBarsReceive) {
  frame.hasChildFrame = false;
  int sender = 0;
  MUpdateInfo hint(&sender, nullptr);
  hint.SetCode(MUpdateInfo::kViewKind);
  hint.Send();
  EXPECT_EQ(hint.GetSender(), &sender);
  Log expected = Expected(kAfterDocument, 27);
  expected.pop_back();
  EXPECT_EQ(log, expected);
}

TEST_F(HintDeliveryTest, WithoutMainWindowOnlyTheDocumentAndItsViewsReceive) {
  MUpdateBase::SetMainWindow(nullptr);
  MUpdateInfo hint(&document);
  hint.SetCode(MUpdateInfo::kContrast);
  hint.Send();
  EXPECT_EQ(log, (Log{"document:3", "view1:3", "view2:3"}));
  log.clear();
  MUpdateInfo nowhere;
  nowhere.Send();
  EXPECT_TRUE(log.empty());
}

TEST_F(HintDeliveryTest, ABarIgnoresItsOwnSettingsHints) {
  for (int code : {MUpdateInfo::kRegionGrowingSettings, MUpdateInfo::kCavityFillSettings}) {
    log.clear();
    Component& bar = frame.bars[code == MUpdateInfo::kRegionGrowingSettings ? 1 : 2];
    MUpdateInfo hint(&bar, &document);
    hint.SetCode(code);
    hint.Send();
    EXPECT_EQ(
        std::count(log.begin(), log.end(), std::string(bar.name) + ":" + std::to_string(code)), 0);
    EXPECT_EQ(log.size(), 3u + kAfterDocument.size() - 1);
  }
}

// The document answers code 14 (profile dialog closing) with code 18 for its profile object: the
// inner hint reaches every receiver before the outer one goes on to the first view.
TEST_F(HintDeliveryTest, AHintSentWhileHandlingOneIsDeliveredCompletelyFirst) {
  document.react = [this](MUpdateBase& hint) {
    auto& info = static_cast<MUpdateInfo&>(hint);
    if (info.GetCode() != MUpdateInfo::kImageProfile) return;
    MUpdateInfo inner(&document);
    inner.SetCode(MUpdateInfo::kObjectDeleted);
    inner.Send();
  };
  MUpdateInfo hint(&frame.profileDialog, &document);
  hint.SetCode(MUpdateInfo::kImageProfile);
  hint.SetSubCode(2);
  hint.Send();
  Log outer = Join({"view1:14", "view2:14"}, Expected(kAfterDocument, 14));
  outer.erase(std::find(outer.begin(), outer.end(), "profileDialog:14"));
  const Log expected = Join(
      Join({"document:14", "document:18", "view1:18", "view2:18"}, Expected(kAfterDocument, 18)),
      outer);
  EXPECT_EQ(log, expected);
}

// A view reacting to a hint sends one too; the frame's receivers see the inner one first.
TEST_F(HintDeliveryTest, ReentrantSendsNestFromAnyReceiver) {
  document.first.react = [this](MUpdateBase& hint) {
    if (static_cast<MUpdateInfo&>(hint).GetCode() != MUpdateInfo::kSlicePosition) return;
    MUpdateInfo inner(&document.first, &document);
    inner.SetCode(MUpdateInfo::kSliceMoved);
    inner.Send();
  };
  MUpdateInfo hint(&frame.sliderBar, &document);
  hint.SetCode(MUpdateInfo::kSlicePosition);
  hint.Send();
  Log after = Expected(kAfterDocument, 17);
  after.pop_back();
  const Log expected =
      Join(Join(Join({"document:17", "view1:17", "document:2", "view1:2", "view2:2"},
                     Expected(kAfterDocument, 2)),
                {"view2:17"}),
           after);
  EXPECT_EQ(log, expected);
}

// An object announcing its deletion: the document drops the last handle other than the object's
// own while it handles code 18; the views after it still read the object.
TEST_F(HintDeliveryTest, AnObjectAnnouncingItsDeletionLivesUntilSendReturns) {
  MObjectRef owned("IVDependency");
  auto* object = IVDependency::From(owned.GetObject());
  ASSERT_NE(object, nullptr);
  object->SetName("Point 1");
  document.react = [&owned](MUpdateBase&) { owned.Release(); };
  std::string seen;
  document.second.react = [&seen](MUpdateBase& hint) {
    auto& info = static_cast<MUpdateInfo&>(hint);
    seen = IVDependency::From(info.GetObject(0))->GetName().c_str();
  };
  MUpdateInfo source(&document.first, &document);
  object->AnnounceDeletion(source);
  EXPECT_EQ(seen, "Point 1");
  EXPECT_EQ(owned.GetObject(), nullptr);
  EXPECT_EQ(log.front(), "document:18");
  EXPECT_EQ(log.size(), 3u + kAfterDocument.size());
}

}  // namespace
