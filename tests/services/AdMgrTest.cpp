// The ad service over the desktop ad stand-in: the request of every placement, the
// handling of every SDK event, and the safety of late callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/World.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/AdSdk.h"
#include "services/AdMgr.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

using Calls = std::vector<std::string>;

// A screen that asks for videos: a scene behaviour that records its callbacks into a
// list that outlives it.
class RecordingScreen : public Behaviour, public IAdResultListener {
 public:
  // Copy this pointer before the screen is destroyed; the list then stays readable after the
  // component is gone. Each screen starts with its own list, so reports to different screens do
  // not mix.
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
  void OnAdShow() override { calls->push_back("show"); }
  void OnAdCompleted() override { calls->push_back("completed"); }
  void OnAdFailed() override { calls->push_back("failed"); }
  void OnAdClosed() override { calls->push_back("closed"); }
};

// A listener that is not a scene object.
class PlainListener : public IAdResultListener {
 public:
  Calls calls;
  void OnAdShow() override { calls.push_back("show"); }
  void OnAdCompleted() override { calls.push_back("completed"); }
  void OnAdFailed() override { calls.push_back("failed"); }
  void OnAdClosed() override { calls.push_back("closed"); }
};

// Every line of the ad service's table, to pick them out of the log.
bool IsAdLine(const std::string& t) {
  // Fixed lines are matched whole, and lines that end in a message or in verify data by their
  // prefix. A line that matches neither is dropped from AdLines without notice, so a new log line
  // of the service has to be added here before the order checks can see it.
  static const std::set<std::string> exact = {"OnRewardVideoAdLoad",
                                              "OnRewardVideoCached",
                                              "rewardVideoAd show",
                                              "rewardVideoAd bar click",
                                              "rewardVideoAd close",
                                              "rewardVideoAd complete",
                                              "rewardVideoAd error",
                                              "FullScreenVideoAdListener OnFullScreenAdLoad",
                                              "OnFullScreenVideoCached",
                                              "fullScreenVideoAd show",
                                              "fullScreenVideoAd bar click",
                                              "fullScreenVideoAd close",
                                              "fullScreenVideoAd complete",
                                              "fullScreenVideoAd OnVideoError",
                                              "fullScreenVideoAd OnSkippedVideo"};
  return exact.count(t) || t.rfind("OnRewardError: ", 0) == 0 || t.rfind("verify:", 0) == 0 ||
         t.rfind("FullScreenVideoAdListener OnFullScreenError: ", 0) == 0;
}

class AdMgrTest : public ::testing::Test {
 protected:
  // The SDK settings, the request record and the AdMgr instance are static and outlive a test, so
  // all three are reset here. A video takes about 0.1 s to load and 0.5 s to play, 0.6 s in all,
  // well inside the two seconds that Play runs.
  void SetUp() override {
    AdSettings s;
    s.loadDelay = 0.1f;
    s.duration = 0.5f;
    Configure(s);
    AdSdk::ClearLoadRequests();
    AdMgr::Instance().Init();
  }
  void Configure(const AdSettings& s) { AdSdk::Configure(s); }
  // Starts from the fixture's short times, not from the settings in force, so keys set by an
  // earlier text do not carry over. If the text does not parse, the assertion leaves only this
  // helper: the test is marked failed but goes on with the previous settings.
  void Configure(const std::string& text) {
    AdSettings s;
    s.loadDelay = 0.1f;
    s.duration = 0.5f;
    ASSERT_TRUE(AdSettings::Parse(text, s));
    AdSdk::Configure(s);
  }
  RecordingScreen* NewScreen() {
    return engine->world().CreateObject("Screen")->AddComponent<RecordingScreen>();
  }
  // Two seconds of frames: enough for any load and playback of these settings.
  void Play() { engine->RunFrames(120); }
  // Keeps the order of logging and covers what was logged since the last log.Clear(), so clear the
  // log before the request under test.
  Calls AdLines() const {
    Calls out;
    for (auto& t : log.texts())
      if (IsAdLine(t)) out.push_back(t);
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the capture starts once the
  // engine exists and ends before the engine goes.
  test::TestEngine engine;
  LogCapture log;
};

TEST_F(AdMgrTest, SlotCodesAreNineDigitsAndAllTenDiffer) {
  std::set<std::string> all;
  for (auto p : {AdMgr::AdPlatform::Android, AdMgr::AdPlatform::IPhone}) {
    auto codes = AdMgr::SlotCodes(p);
    ASSERT_EQ(codes.size(), 5u);
    for (auto& c : codes) {
      EXPECT_EQ(c.size(), 9u) << c;
      EXPECT_EQ(c.find_first_not_of("0123456789"), std::string::npos) << c;
      all.insert(c);
    }
  }
  // Two platforms with five codes each went into the set, which drops duplicates; a size of 10
  // means no code is shared between placements or platforms.
  EXPECT_EQ(all.size(), 10u);
  for (auto& c : AdMgr::SlotCodes(AdMgr::AdPlatform::Other)) EXPECT_EQ(c, "");
}

TEST_F(AdMgrTest, InitFillsEveryPlacementForThisPlatformWithDebugOff) {
  AdMgr& ads = AdMgr::Instance();
  EXPECT_FALSE(ads.IsDebug());
  ASSERT_EQ(ads.adParams.size(), 5u);
  auto codes = AdMgr::SlotCodes(AdMgr::CurrentPlatform());
  int i = 0;
  // Codes are paired with placements by position, so this order has to stay the same as the order
  // SlotCodes returns.
  for (auto t : {AdType::FullScreen, AdType::RewardDraw, AdType::RewardSkill, AdType::RewardRevive,
                 AdType::RewardTreble})
    EXPECT_EQ(ads.adParams.at(t), codes[i++]);
  EXPECT_EQ(AdMgr::CurrentPlatform(), AdMgr::AdPlatform::Other);  // the desktop build
}

// The request each placement sends, with the slot codes of a phone build so that the
// code can be told apart from the reward name.
TEST_F(AdMgrTest, EachPlacementBuildsItsRequest) {
  AdMgr& ads = AdMgr::Instance();
  auto codes = AdMgr::SlotCodes(AdMgr::AdPlatform::Android);
  const AdType order[] = {AdType::FullScreen, AdType::RewardDraw, AdType::RewardSkill, AdType::RewardRevive,
                          AdType::RewardTreble};
  // Overwrites the table of the shared instance; the Init call at the end of the test puts this
  // platform's codes back.
  for (int i = 0; i < 5; ++i) ads.adParams[order[i]] = codes[i];
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Without this the record would grow with each placement, and entry 0 would go on being the
    // first placement's request.
    AdSdk::ClearLoadRequests();
    log.Clear();
    ads.ShowAd(order[i], nullptr);
    // The request is recorded inside ShowAd itself, so no frame has to run before it is read. This
    // test runs no frames at all and looks only at what was asked for.
    ASSERT_EQ(AdSdk::LoadRequests().size(), 1u);
    const auto& rec = AdSdk::LoadRequests()[0];
    const AdSlotRequest& r = rec.request;
    EXPECT_EQ(r.codeId, codes[i]);
    EXPECT_TRUE(r.supportDeepLink);
    EXPECT_EQ(r.imageWidth, 1920);
    EXPECT_EQ(r.imageHeight, 1080);
    EXPECT_EQ(r.orientation, AdOrientation::Vertical);
    if (order[i] == AdType::FullScreen) {
      EXPECT_EQ(rec.kind, AdVideoKind::FullScreen);
      EXPECT_EQ(r.rewardName, "");
      EXPECT_EQ(r.rewardAmount, 0);
      EXPECT_EQ(r.userId, "");
      EXPECT_EQ(r.mediaExtra, "");
      EXPECT_TRUE(log.Has("AdMgr LoadFullScreenVideoAd id:" + codes[i]));
    } else {
      EXPECT_EQ(rec.kind, AdVideoKind::Rewarded);
      // A rewarded request carries its slot code a second time as the reward name, which is why
      // the verify lines further down end in the code.
      EXPECT_EQ(r.rewardName, codes[i]);
      EXPECT_EQ(r.rewardAmount, 1);
      EXPECT_EQ(r.userId, "user123");
      EXPECT_EQ(r.mediaExtra, "media_extra");
      EXPECT_FALSE(log.HasPrefix("AdMgr LoadFullScreenVideoAd"));
    }
  }
  AdSdk::ClearLoadRequests();
  // A value outside the five placements sends no request, rather than falling back to one of them.
  ads.ShowAd(static_cast<AdType>(9), nullptr);
  EXPECT_TRUE(AdSdk::LoadRequests().empty());
  ads.Init();
}

// One row of the event table. The settings text is applied over the fixture's load delay and
// duration, so a row names only the keys that steer its event.
struct EventCase {
  const char* name;
  AdType placement;
  const char* settings;
  Calls lines;  // the ad service's log lines, in order ("$" stands for the slot code)
  Calls calls;  // what the requester hears
};

// Every SDK event of both video kinds, each driven through the stand-in's settings.
TEST_F(AdMgrTest, EverySdkEventLogsAndReportsAsItsTableSays) {
  const std::string code = "946120302";
  // The rows fix where the two kinds differ. A rewarded video reports "completed" from the verify
  // event, not from the end of playback: with verify=0 the complete line is logged but the
  // requester hears only show and closed. A full-screen video reports it at the end of playback. A
  // failed load reaches the requester as "failed" for full-screen and not at all for rewarded. A
  // skipped full-screen video gives failed and then closed, while a playback error of either kind
  // ends without a close. Loaded videos are shown before the cached event arrives; express ones
  // are not shown.
  const std::vector<EventCase> cases = {
      {"reward watched and verified",
       AdType::RewardDraw,
       "",
       {"OnRewardVideoAdLoad", "rewardVideoAd show", "OnRewardVideoCached", "rewardVideoAd complete",
        "verify:True amount:1 name:$", "rewardVideoAd close"},
       {"show", "completed", "closed"}},
      {"reward verified false pays nothing",
       AdType::RewardSkill,
       "verify=0",
       {"OnRewardVideoAdLoad", "rewardVideoAd show", "OnRewardVideoCached", "rewardVideoAd complete",
        "verify:False amount:1 name:$", "rewardVideoAd close"},
       {"show", "closed"}},
      {"reward load error is only logged",
       AdType::RewardRevive,
       "fill=0",
       {"OnRewardError: no video available for this slot"},
       {}},
      {"reward express video is not shown", AdType::RewardTreble, "express=1", {"OnRewardVideoCached"}, {}},
      {"reward closed early: no completion",
       AdType::RewardDraw,
       "close=1",
       {"OnRewardVideoAdLoad", "rewardVideoAd show", "OnRewardVideoCached", "rewardVideoAd close"},
       {"show", "closed"}},
      {"reward playback error",
       AdType::RewardDraw,
       "error=1",
       {"OnRewardVideoAdLoad", "rewardVideoAd show", "OnRewardVideoCached", "rewardVideoAd error"},
       {"show", "failed"}},
      {"reward bar click",
       AdType::RewardDraw,
       "bar=1,cached=0",
       {"OnRewardVideoAdLoad", "rewardVideoAd show", "rewardVideoAd bar click", "rewardVideoAd complete",
        "verify:True amount:1 name:$", "rewardVideoAd close"},
       {"show", "completed", "closed"}},
      {"full-screen watched",
       AdType::FullScreen,
       "",
       {"FullScreenVideoAdListener OnFullScreenAdLoad", "fullScreenVideoAd show", "OnFullScreenVideoCached",
        "fullScreenVideoAd complete", "fullScreenVideoAd close"},
       {"show", "completed", "closed"}},
      {"full-screen load error",
       AdType::FullScreen,
       "fill=0",
       {"FullScreenVideoAdListener OnFullScreenError: no video available for this slot"},
       {"failed"}},
      {"full-screen express video is not shown",
       AdType::FullScreen,
       "express=1",
       {"OnFullScreenVideoCached"},
       {}},
      {"full-screen skipped",
       AdType::FullScreen,
       "close=1,cached=0",
       {"FullScreenVideoAdListener OnFullScreenAdLoad", "fullScreenVideoAd show",
        "fullScreenVideoAd OnSkippedVideo", "fullScreenVideoAd close"},
       {"show", "failed", "closed"}},
      {"full-screen playback error",
       AdType::FullScreen,
       "error=1,cached=0",
       {"FullScreenVideoAdListener OnFullScreenAdLoad", "fullScreenVideoAd show",
        "fullScreenVideoAd OnVideoError"},
       {"show", "failed"}},
      {"full-screen bar click",
       AdType::FullScreen,
       "bar=1,cached=0",
       {"FullScreenVideoAdListener OnFullScreenAdLoad", "fullScreenVideoAd show",
        "fullScreenVideoAd bar click", "fullScreenVideoAd complete", "fullScreenVideoAd close"},
       {"show", "completed", "closed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Configure(c.settings);
    AdMgr::Instance().adParams[c.placement] = code;
    log.Clear();
    // A new screen per row gives an empty list, so callbacks from earlier rows cannot count
    // towards this one.
    RecordingScreen* screen = NewScreen();
    auto calls = screen->calls;
    AdMgr::Instance().ShowAd(c.placement, screen);
    EXPECT_TRUE(calls->empty()) << "nothing is reported inside the request";
    Play();
    Calls expected;
    // Copied by value so that the table keeps its "$"; "verify:True amount:1 name:$" becomes
    // "verify:True amount:1 name:946120302".
    for (std::string l : c.lines) {
      if (auto p = l.find('$'); p != std::string::npos) l.replace(p, 1, code);
      expected.push_back(l);
    }
    EXPECT_EQ(AdLines(), expected);
    EXPECT_EQ(*calls, c.calls);
  }
  // Puts back the slot codes that the rows replaced in the shared instance.
  AdMgr::Instance().Init();
}

// The same failure is logged at different levels by kind: both rewarded failures are errors, a
// full-screen load failure is a warning and a full-screen playback error is plain info. Tests that
// count error lines depend on this split.
TEST_F(AdMgrTest, FailureLinesHaveTheirLevels) {
  struct Case {
    AdType placement;
    const char* settings;
    const char* prefix;
    LogLevel level;
  };
  const Case cases[] = {
      {AdType::RewardDraw, "fill=0", "OnRewardError: ", LogLevel::Error},
      {AdType::RewardDraw, "error=1", "rewardVideoAd error", LogLevel::Error},
      {AdType::FullScreen, "fill=0", "FullScreenVideoAdListener OnFullScreenError: ", LogLevel::Warning},
      {AdType::FullScreen, "error=1", "fullScreenVideoAd OnVideoError", LogLevel::Info}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    Configure(c.settings);
    log.Clear();
    AdMgr::Instance().ShowAd(c.placement, nullptr);
    Play();
    // Counted so that a missing line fails as well; the level check alone would pass if nothing
    // matched the prefix.
    int found = 0;
    for (auto& l : log.lines())
      if (l.text.rfind(c.prefix, 0) == 0) {
        ++found;
        EXPECT_EQ(l.level, c.level);
      }
    EXPECT_EQ(found, 1);
  }
}

TEST_F(AdMgrTest, FullScreenWithoutListenerCompletesQuietly) {
  AdMgr::Instance().ShowAd(AdType::FullScreen, nullptr);
  Play();
  EXPECT_TRUE(log.Has("fullScreenVideoAd complete"));
  EXPECT_TRUE(log.Has("fullScreenVideoAd close"));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

// Requests are not merged or refused while another is under way. The second trails by one frame
// against a video of 0.5 s, so both shows come before the first completion, and the first video is
// completed and closed before the second completes.
TEST_F(AdMgrTest, TwoQuickRequestsLoadShowAndPayTwice) {
  RecordingScreen* screen = NewScreen();
  AdMgr::Instance().ShowAd(AdType::RewardTreble, screen);
  engine->Frame();
  AdMgr::Instance().ShowAd(AdType::RewardTreble, screen);
  EXPECT_EQ(AdSdk::LoadRequests().size(), 2u);
  Play();
  EXPECT_EQ(log.Count("rewardVideoAd show"), 2);
  EXPECT_EQ(*screen->calls, (Calls{"show", "show", "completed", "closed", "completed", "closed"}));
}

TEST_F(AdMgrTest, ScreenGoneBeforeItsCallbacksIsSkipped) {
  // Gone while loading: the video still plays (and logs) but nobody is called.
  RecordingScreen* screen = NewScreen();
  // Keeps the list alive past the Destroy below; reading it through screen afterwards would touch
  // a dead component.
  auto calls = screen->calls;
  AdMgr::Instance().ShowAd(AdType::RewardRevive, screen);
  scene::Destroy(screen->gameObject());
  Play();
  EXPECT_TRUE(log.Has("rewardVideoAd close"));
  EXPECT_TRUE(calls->empty());

  // Gone while the video plays: it heard the show, nothing after.
  screen = NewScreen();
  calls = screen->calls;
  AdMgr::Instance().ShowAd(AdType::FullScreen, screen);
  // Stops at the first callback, which is the show, so the screen is destroyed while its video is
  // still playing.
  ASSERT_TRUE(engine.RunUntil([&] { return !calls->empty(); }, 60));
  scene::Destroy(screen->gameObject());
  Play();
  EXPECT_EQ(*calls, Calls{"show"});
}

TEST_F(AdMgrTest, SharedListenersAreHeldWeaklyAndRawPlainPointersAreRefused) {
  auto plain = std::make_shared<PlainListener>();
  // The converted pointer is a temporary that ends with this call, so plain is the lasting owner
  // and must live until the video closes.
  AdMgr::Instance().ShowAd(AdType::RewardDraw, std::shared_ptr<IAdResultListener>(plain));
  Play();
  EXPECT_EQ(plain->calls, (Calls{"show", "completed", "closed"}));

  auto dropped = std::make_shared<PlainListener>();
  AdMgr::Instance().ShowAd(AdType::RewardDraw, std::shared_ptr<IAdResultListener>(dropped));
  // Drops the last owner before any frame runs, so the load, show and close events all find the
  // listener gone.
  dropped.reset();  // nothing may call it now (a sanitizer run would catch a call)
  Play();
  // The log was not cleared after the first video, so two closes mean the second one also played
  // to its end.
  EXPECT_EQ(log.Count("rewardVideoAd close"), 2);

  // A raw pointer to something outside the scene says nothing about how long it lives. The request
  // logs one error at once and the video still plays, but the listener is never called.
  PlainListener onStack;
  log.Clear();
  AdMgr::Instance().ShowAd(AdType::RewardDraw, &onStack);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  Play();
  EXPECT_TRUE(onStack.calls.empty());
  EXPECT_TRUE(log.Has("rewardVideoAd close"));
}

TEST_F(AdMgrTest, EventsKeepComingWhileTheGameIsPaused) {
  RecordingScreen* screen = NewScreen();
  AdMgr::Instance().ShowAd(AdType::RewardSkill, screen);
  // Paused after the request and before the load is done, so loading, playback and closing all
  // happen during the pause.
  engine->SetPaused(true);
  Play();
  engine->SetPaused(false);
  EXPECT_EQ(*screen->calls, (Calls{"show", "completed", "closed"}));
}

// In a window the video waits for the viewer: the overlay shows the countdown, and
// only a video watched to the end pays.
TEST_F(AdMgrTest, OverlayCountsDownAndTheViewerCloses) {
  Configure("autoclose=0,duration=1,cached=0");
  RecordingScreen* screen = NewScreen();
  AdMgr::Instance().ShowAd(AdType::RewardRevive, screen);
  // The request only starts the load; the overlay becomes active once the video is shown.
  EXPECT_FALSE(AdOverlay::Current().active);
  ASSERT_TRUE(engine.RunUntil([&] { return AdOverlay::Current().active; }, 60));
  AdOverlayState s = AdOverlay::Current();
  EXPECT_TRUE(s.rewarded);
  EXPECT_TRUE(s.closable);
  EXPECT_FALSE(s.watched);
  EXPECT_FLOAT_EQ(s.duration, 1.0f);
  // Thirty frames are half a second, so 1.0 - 0.5 leaves 0.5 on the countdown; the tolerance of
  // 0.05 allows for three frames either way.
  engine->RunFrames(30);
  EXPECT_NEAR(AdOverlay::Current().secondsLeft, 0.5f, 0.05f);
  // Brings playback to about 1.5 s, past the one second duration. With autoclose=0 the reward is
  // reported at the end of the video, but "closed" waits for the viewer.
  engine->RunFrames(60);
  s = AdOverlay::Current();
  EXPECT_TRUE(s.active) << "waits for the viewer after the end";
  EXPECT_TRUE(s.watched);
  EXPECT_EQ(*screen->calls, (Calls{"show", "completed"}));
  EXPECT_TRUE(AdOverlay::Close());
  // The close is checked after a couple of frames, not straight after the call.
  engine->RunFrames(2);
  EXPECT_FALSE(AdOverlay::Current().active);
  EXPECT_EQ(*screen->calls, (Calls{"show", "completed", "closed"}));

  // Closed by the viewer halfway: no reward.
  screen = NewScreen();
  AdMgr::Instance().ShowAd(AdType::RewardRevive, screen);
  ASSERT_TRUE(engine.RunUntil([&] { return AdOverlay::Current().active; }, 60));
  // Twenty frames are a third of the one second video, so it is closed before completion and
  // "completed" is not reported.
  engine->RunFrames(20);
  EXPECT_TRUE(AdOverlay::Close());
  Play();
  EXPECT_EQ(*screen->calls, (Calls{"show", "closed"}));
  // With no video on screen there is nothing to close, and the call says so by returning false.
  EXPECT_FALSE(AdOverlay::Close());
}

TEST_F(AdMgrTest, PlaybackRepeatsForTheSameSeed) {
  auto run = [&] {
    // Applied inside the lambda so that both runs start from seed=42; the rates between 0 and 1
    // leave the outcome of each video to the random draws.
    Configure("fill=0.5,close=0.3,error=0.2,verify=0.7,seed=42");
    RecordingScreen* screen = NewScreen();
    for (int i = 0; i < 6; ++i) AdMgr::Instance().ShowAd(AdType::RewardDraw, screen);
    Play();
    return *screen->calls;
  };
  Calls first = run();
  EXPECT_EQ(run(), first);
  // Rewarded loads that fail report nothing to the screen, so six failures would give two equal
  // empty lists and the comparison would prove nothing.
  EXPECT_FALSE(first.empty());
}

}  // namespace
}  // namespace isle
