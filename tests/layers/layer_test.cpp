// Layers: every kind of content set, drawn, cross-faded in the four fade
// shapes, shaken, carried with sub-layers, ordered by depth, saved and
// restored pixel for pixel; movies that fade away when they stop; and the
// refusal of damaged saves.
#include "layer_fixture.h"

#include "base/GxRuntimeRandom.h"
#include "graphics/GxTexture.h"
#include "graphics/GxTextureMovie.h"
#include "layers/GxLayerMoviePlayer.h"
#include "layers/GxLayerServices.h"
#include "layers/GxLayerTextSeam.h"
#include "layers/GxActorVisualParam.h"
#include "layers/GxTaskLayer.h"
#include "support/FakeCore.h"
#include "tools/builders/ImageSetWriter.h"
#include "support/LogCapture.h"
#include "tools/builders/ProjectWriter.h"

#include <cmath>

namespace {

using namespace qtest;

struct Player : GxLayerMoviePlayer {
    // Tests set these fields directly to stop a movie or move its position.
    bool playing = true;
    f64 position = 0;
    bool IsPlaying() override { return playing; }
    f64 GetPosition() override { return position; }
};

// The movie service, the global render target and the game's sounds, as a
// layer sees them; every movie call is noted.
struct Services : GxLayerServices {
    // Every movie call as a text line, so tests can compare call order and arguments.
    std::vector<std::string> calls;
    Player players[kMovieChannelCount];
    bool open[kMovieChannelCount] = {};
    GxTexture* target = nullptr;
    std::function<void(s32)> onClose;

    // The two numbers are written together with no space, so "10" in an expected call means a = 1
    // and b = 0.
    bool OpenMovie(s32 ch, GxStringView file, GxTextureMovie* t, s32 a, s32 b) override {
        calls.push_back("open " + std::to_string(ch) + " " + GxToUtf8(file) + " " + std::to_string(a) +
                        std::to_string(b) + (t ? "" : " no texture"));
        open[ch] = true;
        return true;
    }
    void PlayMovie(s32 ch, s32 loop, s32 volume) override {
        calls.push_back("play " + std::to_string(ch) + " " + std::to_string(loop) + " " + std::to_string(volume));
    }
    bool StopMovie(s32 ch) override {
        calls.push_back("stop " + std::to_string(ch));
        // Stopping marks the channel's fake player as no longer playing, as a real stop would.
        players[ch].playing = false;
        return true;
    }
    void CloseMovie(s32 ch) override {
        calls.push_back("close " + std::to_string(ch));
        open[ch] = false;
        // onClose lets a test act at the moment a channel closes.
        if (onClose) onClose(ch);
    }
    void SetMovieLoopStart(s32 ch, f64 s) override { calls.push_back("loopstart " + std::to_string(ch) + " " + std::to_string(s)); }
    void SetMoviePosition(s32 ch, f64 s) override { calls.push_back("seek " + std::to_string(ch) + " " + std::to_string(s)); }
    f64 GetMoviePosition(s32 ch) override { return players[ch].position; }
    // Always 2, which the restore test looks for in the replayed call.
    s32 GetMovieLoopCount(s32) override { return 2; }
    // A player exists only between OpenMovie and CloseMovie for that channel.
    GxLayerMoviePlayer* GetMoviePlayer(s32 ch) override { return open[ch] ? &players[ch] : nullptr; }
    // The volume the restore test expects a restarted movie to be played with.
    s32 GetMovieVolume() override { return -300; }
    // Only index 1 gives the fixture's render target; every other index gives null.
    GxTexture* GetGlobalRenderTexture(int index) override { return index == 1 ? target : nullptr; }
};

std::vector<uint32_t> Picture(uint32_t w, uint32_t h, uint32_t base) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) px[size_t(y) * w + x] = base | (x * 7 & 255) << 8 | (y * 9 & 255);
    return px;
}

class Layers : public ltest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // The services are installed before any layer is made, so every layer created in a test
        // sees this fake.
        GxLayerServices::Set(&services);
        // Created as "global1" and given to the services for index 1, which project content draws
        // through.
        ASSERT_TRUE(rt.CreateRenderTarget(u"global1", kScreenW, kScreenH, 21));
        services.target = &rt;
        PutPng("a.png", 24, 16, Picture(24, 16, 0xFFC00000u));
        PutPng("b.png", 20, 12, Picture(20, 12, 0xFF0000C0u));
        PutPng("face.png", 8, 6, std::vector<uint32_t>(48, 0xFFFFFF00u));
        std::filesystem::create_directories(dir_.path() / "cg");
        PutPng("cg/error.png", 16, 16, std::vector<uint32_t>(256, 0xFFFF00FFu));
        // A fixed seed makes the random shake offsets, and so the golden frames, the same on every
        // run.
        GxRuntimeRandom::Seed(7);
    }
    void TearDown() override {
        // The task tree and its layers go first, before the services and the render target they
        // were given are removed.
        tree.reset();
        GxLayerServices::Set(nullptr);
        rt.Release();
        GfxTest::TearDown();
    }
    GxTaskLayer* NewLayer() { return new GxTaskLayer(tree->top); }
    // One update of the given length, then the layer drawn into a fresh target.
    std::vector<uint32_t> Frame(GxTaskLayer* l, s32 ms = 0, uint32_t w = kScreenW, uint32_t h = kScreenH) {
        // Update takes microseconds, so ms is multiplied by 1000.
        l->Update(0, s64(ms) * 1000);
        return Draw({l}, w, h);
    }
    std::vector<uint32_t> Draw(const std::vector<GxTaskLayer*>& layers, uint32_t w = kScreenW, uint32_t h = kScreenH) {
        return DrawnBy([&] { for (GxTaskLayer* l : layers) l->Render(0, GxTaskLayer::kRenderList); }, w, h, 0xFF000000u);
    }
    // What draw draws into a fresh target of the colour.
    std::vector<uint32_t> DrawnBy(const std::function<void()>& draw, uint32_t w, uint32_t h, uint32_t colour) {
        // Begin opens a scene; it is closed around draw and reopened so End can finish the one it
        // expects.
        Begin(w, h, colour);
        GxGraphics::EndScene();
        draw();
        GxGraphics::BeginScene();
        return End();
    }
    void ImageSet() {
        // Writes "ui/parts" with one 32 x 32 atlas and one origin, icon.png: a 20 x 14 piece whose
        // kept 16 x 12 part comes from atlas (4, 4).
        ImageSetSpec spec;
        spec.atlases = {{u"atlas.png", 32, 32, 1, 0, Picture(32, 32, 0xFF008000u)}};
        ImageSetPattern p = WholePattern(0, 4, 4, 16, 12);
        p.width = 20, p.height = 14;
        spec.origins = {{u"icon.png", -1, 20, 14, 0, {p}}};
        ASSERT_TRUE(WriteImageSetFiles(dir_.path(), "ui/parts", spec, false));
    }
    void Project() {
        ImageSet();
        GxNcProject p;
        // A 30-frame motion "idle" in group "main" that draws icon.png at (-12, -4), saved as
        // "ui/title.gnc" next to the image set.
        GxNcMotion* m = AddMotion(*AddMotionGroup(p, u"main"), u"idle", 30);
        GxNcImageKey k;
        k.m_ImageSetName = u"parts", k.m_ImageFileName = u"icon.png";
        AddDrawnLayer(*m, u"icon", k, -12, -4, 0, 1, 1, 1);
        AddLayerNode(*m, nullptr, u"icon");
        WriteProjectFile(dir_.path() / "ui/title.gnc", p, {u"parts.gis"}, false);
    }

    Services services;
    GxTexture rt;
    FakeCore core;
    std::unique_ptr<ltest::TaskTree> tree = std::make_unique<ltest::TaskTree>();
};

TEST_F(Layers, CrossFadesInFourShapes) {
    // A grid of 24 x 16 cells: four fade modes across, three stages of one 1000 ms fade down.
    const uint32_t W = 4 * 24, H = 3 * 16;
    std::vector<GxTaskLayer*> grid;
    for (int p = 0; p < 3; ++p)
        for (int mode = 0; mode < 4; ++mode) {
            GxTaskLayer* l = NewLayer();
            l->SetPos(f32(mode * 24), f32(p * 16), 0, 0);
            l->SetLocalTransitMode(mode);
            l->SetBlendMode(2);
            ASSERT_TRUE(l->SetImageContent(u"a.png", 0));
            ASSERT_TRUE(l->SetImageContent(u"b.png", 1000));
            // 0, 500 000 and 1 000 000 microseconds: progress 0, one half and 1 of the fade.
            l->Update(0, s64(p) * 500000);
            grid.push_back(l);
        }
    const std::vector<uint32_t> px = Draw(grid, W, H);
    auto at = [&](int mode, int p, int x, int y) { return px[size_t(p * 16 + y) * W + size_t(mode * 24 + x)]; };
    // Column 22 lies in a.png (24 wide) but outside b.png (20 wide), so there only the old picture
    // can show; b is pixel (2, 0) of b.png.
    const uint32_t a = Picture(24, 16, 0xFFC00000u)[22], b = Picture(20, 12, 0xFF0000C0u)[2];
    for (int mode = 0; mode < 4; ++mode) {
        EXPECT_EQ(at(mode, 0, 22, 0), a) << "progress 0 shows the old picture alone, mode " << mode;
        EXPECT_EQ(at(mode, 2, 2, 0), b) << "progress 1 shows the new picture alone, mode " << mode;
        EXPECT_EQ(at(mode, 2, 22, 0), 0xFF000000u) << "and the old one is gone";
    }
    // Point (22, 14) is covered by a.png only, so it shows how each mode weighs the old picture at
    // half time.
    EXPECT_EQ(at(3, 1, 22, 14), 0xFF000000u) << "mode 3 at half time draws neither";
    // 0x60 is half of a.png's red 0xC0.
    EXPECT_EQ(at(0, 1, 22, 14) >> 16 & 255, 0x60u) << "mode 0 at half time: the old picture at half";
    // 0xC0 * (0.5 + 1/pi) is about 157, above 0x9B, which is 155.
    EXPECT_GT(at(1, 1, 22, 14) >> 16 & 255, 0x9Bu) << "mode 1 stays brighter in the middle (0.5 + 1/pi)";
    // grid[4] is mode 0 at half time, still fading; grid[8] is mode 0 at the end, with its fade
    // finished.
    EXPECT_TRUE(grid[4]->IsTransiting());
    EXPECT_FALSE(grid[8]->IsTransiting());
    EXPECT_EQ(grid[8]->GetBackContent()->m_ContentType, kGxContentEmpty) << "the back slot cleared at the end";
    EXPECT_TRUE(Golden("layer_crossfade", px));
}

TEST_F(Layers, ContentKindsDrawn) {
    ImageSet();
    GxTaskLayer* pattern = NewLayer();
    // The content keeps the set name as given but the image name in lower case.
    ASSERT_TRUE(pattern->SetImageSetContent(u"UI/Parts", u"Icon.PNG", 0, 0));
    EXPECT_EQ(pattern->GetCurrentContent()->m_ContentFileName, u"UI/Parts");
    EXPECT_EQ(pattern->GetCurrentContent()->m_ImageName, u"icon.png");
    EXPECT_EQ(pattern->GetCurrentContent()->m_Width, 20);
    pattern->SetPos(4, 30, 0, 0);
    pattern->SetRot(0, 0, 90, 0);
    pattern->SetCenterPos(8, 6, 0, 0);

    GxTaskLayer* face = NewLayer();
    ASSERT_TRUE(face->SetImageContent(u"a.png", 0));
    // Both slots get two sub-layers, so the index range is the same whichever slot is checked.
    face->GetCurrentContent()->CreateSubLayerContents(2);
    face->GetBackContent()->CreateSubLayerContents(2);
    ASSERT_TRUE(face->LoadSubLayerImage(u"face.png", 1));
    face->GetCurrentContent()->GetSubLayerContent(1)->m_OffsetPos = GxVector2(4, 2);
    ASSERT_TRUE(face->ShowSubLayer(1));
    face->SetPos(36, 4, 0, 0);
    face->SetAlpha(128);

    pattern->Update(0, 0);
    face->Update(0, 0);
    std::vector<uint32_t> px = Draw({pattern, face});
    // The yellow face at (4, 2) over the layer at (36, 4) stays full although the layer's alpha is
    // 128.
    EXPECT_EQ(At(px, 36 + 4, 4 + 2), 0xFFFFFF00u) << "the sub-layer ignores the layer's alpha";
    EXPECT_TRUE(Golden("layer_contents", px));

    qtest::LogCapture log;
    // Index 2 is past the two sub-layers just created.
    EXPECT_FALSE(face->LoadSubLayerImage(u"face.png", 2));
    EXPECT_TRUE(log.Contains("GxTaskLayer:サブレイヤーに読み込めません。インデックスを超えている可能性があります:face.png index:2"))
        << log.Text();
    EXPECT_FALSE(face->ShowSubLayer(5));
    EXPECT_TRUE(log.Contains("GxTaskLayer:サブレイヤーにアクセスできません。インデックスを超えている可能性がありますindex:5"))
        << log.Text();
    EXPECT_EQ(face->GetCurrentContent()->GetSubLayerContent(2), nullptr);
    face->GetBackContent()->CreateSubLayerContents(0);
    EXPECT_FALSE(face->HideSubLayer(1)) << "the index is tested against slot 0's sub-layers";

    GxTaskLayer* fill = NewLayer();
    ASSERT_TRUE(fill->SetColorContent(0x80FF8000u, 0));
    fill->SetColor(1, 0.5f, 1, 1);
    fill->SetBlendMode(1);
    px = Frame(fill);
    // 0x80FF8000 times the colour (1, 0.5, 1, 1): green 0x80 * 0.5 = 0x40, giving 0xFFFF4000.
    EXPECT_EQ(At(px, 63, 47), 0xFFFF4000u) << "the screen filled with the colour times the layer colour; the fill's own alpha unused";
    // A colour fill takes the screen's width as its own.
    EXPECT_EQ(fill->GetCurrentContent()->m_Width, s32(kScreenW));

    fill->SetAlpha(0);
    px = Frame(fill);
    EXPECT_EQ(At(px, 10, 10), 0xFF000000u) << "alpha 0 draws nothing";
    fill->SetColor(1, 1, 1, 1);
    fill->SetBlendMode(2);
    ASSERT_TRUE(fill->SetColorContent(0xFFFF8000u, 0));
    fill->SetAlpha(300);
    px = Frame(fill);
    EXPECT_EQ(At(px, 10, 10), 0xFFFF8000u) << "an alpha above 255 draws opaque, not wrapped to a dim 44";
}

TEST_F(Layers, AProjectMotionDrawnThroughTheGlobalTarget) {
    Project();
    GxTaskLayer* l = NewLayer();
    // An empty group name falls back to the project's first group; the last two numbers set the
    // starting frame count and the fade time.
    ASSERT_TRUE(l->SetProjectContent(u"ui/title", u"ui", u"", u"idle", 3, 0));
    EXPECT_EQ(l->GetCurrentContent()->m_MotionGroupName, u"main") << "the first group when none is named";
    EXPECT_EQ(l->GetCurrentContent()->m_FrameCount, 3);
    std::vector<uint32_t> px = Frame(l);
    // The screen's centre is (32, 24), so the icon's piece at (-12, -4) starts at (20, 20), where
    // atlas (4, 4) is drawn.
    EXPECT_EQ(At(px, 32 - 12, 24 - 4), Picture(32, 32, 0xFF008000u)[4 * 32 + 4])
        << "the motion is centred on the screen";
    EXPECT_TRUE(Golden("layer_project", px));
    GxNcProjectEx* p = l->GetCurrentContent()->m_pProject;
    EXPECT_FALSE(l->SetProjectContent(u"ui/title", u"ui", u"nothing", u"idle", 0, 0));
    EXPECT_EQ(p->GetRefCount(), 1u) << "a missing group gives the new reference back; the old slot keeps its own";
    l->ClearContent();
    // Clearing drops the layer's last project reference, so the factory forgets the name.
    EXPECT_EQ(GxNcProjectFactory::GetInstance().Find(u"ui/title"), nullptr);
}

TEST_F(Layers, ShakingAndCentring) {
    GxTaskLayer* l = NewLayer();
    ASSERT_TRUE(l->SetImageContent(u"a.png", 0));
    l->SetPos(20, 16, 0, 0);
    // Amplitudes of 10 on x and 6 on y; the last two are zero.
    const f32 amplitude[4] = {10, 6, 0, 0};
    l->StartShake(amplitude, -1);
    bool moved = false;
    for (int i = 0; i < 100; ++i) {
        l->Update(0, 16000);
        const GxVector4& o = l->GetVisualParam().m_ShakeOffsetPos;
        ASSERT_LE(std::fabs(o.x), 10);
        ASSERT_LE(std::fabs(o.y), 6);
        // Shake offsets are whole pixels.
        ASSERT_EQ(o.x, std::trunc(o.x));
        moved |= o.x != 0;
    }
    EXPECT_TRUE(moved && l->IsShaking()) << "time -1 shakes until stopped";
    // Reseeding just before the golden frame fixes the offset drawn in it.
    GxRuntimeRandom::Seed(99);
    std::vector<uint32_t> px = Frame(l, 16);
    EXPECT_TRUE(Golden("layer_shake", px));
    l->StopShake();
    EXPECT_EQ(l->GetVisualParam().m_ShakeOffsetPos.x, 0);
    l->StartShake(amplitude, 100);
    // A 100 ms shake ends after one 100 ms update.
    l->Update(0, 100000);
    EXPECT_FALSE(l->IsShaking());

    PutPng("big.png", 800, 600, gxtest::Pattern(800, 600));
    ASSERT_TRUE(l->SetFlexImageContent(u"big.png", 0));
    l->CenterOnScreen();
    // These agree with centring in 1024 x 768: (1024 - 800)/2 = 112 and (768 - 600)/2 = 84; the
    // odd picture gives (1024 - 100)/2 = 462.
    EXPECT_EQ(l->GetVisualParam().m_Pos.x, 112);
    EXPECT_EQ(l->GetVisualParam().m_Pos.y, 84);
    PutPng("odd.png", 100, 60, gxtest::Pattern(100, 60));
    ASSERT_TRUE(l->SetImageContent(u"odd.png", 0));
    EXPECT_EQ(l->GetContentWidth(), 100) << "the picture's size, not its 128 x 64 texture's";
    l->CenterOnScreen();
    EXPECT_EQ(l->GetVisualParam().m_Pos.x, 462);
}

TEST_F(Layers, TransitionsAndTheirSlots) {
    GxTaskLayer* l = NewLayer();
    ASSERT_TRUE(l->SetImageContent(u"a.png", 0));
    EXPECT_EQ(l->GetBackContent()->m_ContentType, kGxContentEmpty) << "time 0 replaces at once";
    ASSERT_TRUE(l->SetImageContent(u"b.png", 300));
    // The slot index shows which of the two slots is current.
    const s32 first = l->GetIndexPos();
    // 100 ms of the 300 ms fade have passed when the next setter comes.
    l->Update(0, 100000);
    ASSERT_TRUE(l->SetColorContent(0xFFFFFFFFu, 300));
    EXPECT_NE(l->GetIndexPos(), first) << "the second setter flips back";
    EXPECT_EQ(l->GetBackContent()->m_ContentFileName, u"b.png") << "fading from the picture that was fading in";
    EXPECT_EQ(l->GetTransit().m_TransitTimeLeft, 300) << "the transition restarts";
    // True while a fade runs; with none left, false.
    EXPECT_TRUE(l->FinishTransit());
    EXPECT_FALSE(l->FinishTransit());
    EXPECT_EQ(l->GetBackContent()->m_ContentType, kGxContentEmpty);

    // StartTransit moves the current content to the back slot and leaves the current one empty, so
    // the colour fades out.
    EXPECT_TRUE(l->StartTransit(200));
    EXPECT_EQ(l->GetCurrentContent()->m_ContentType, kGxContentEmpty);
    EXPECT_EQ(l->GetBackContent()->m_ContentType, kGxContentColor);

    qtest::LogCapture log;
    EXPECT_FALSE(l->SetMultiImageContent({}, 0));
    EXPECT_TRUE(log.Contains("GxTaskLayer:読み込むファイルが指定されていません")) << log.Text();
    // The width is the first picture's 24, not b.png's 20.
    ASSERT_TRUE(l->SetMultiImageContent({u"a.png", u"b.png"}, 0));
    EXPECT_EQ(l->GetContentWidth(), 24);

    GxString printed;
    // The drawer is a lambda with no captures, so it reaches the string through a static pointer.
    static GxString* sink = &printed;
    GxSetLayerTextDrawer([](const GxLayerTextRequest& r) { *sink = GxFormat(u"%s@%d,%d/%d", r.text, s32(r.x), s32(r.y), r.fontMap); });
    l->SetPos(5, 6, 0, 0);
    EXPECT_FALSE(l->IsImageMissing());
    // A missing file still succeeds as content: the error picture from cg/error.png shows instead,
    // and the file's name is printed.
    ASSERT_TRUE(l->SetFlexImageContent(u"cg/nothere.png", 0));
    EXPECT_TRUE(l->IsImageMissing());
    std::vector<uint32_t> px = Frame(l);
    GxSetLayerTextDrawer(nullptr);
    EXPECT_EQ(At(px, 5, 6), 0xFFFF00FFu) << "the error picture";
    // The layer at (5, 6) gives (5 + 32, 6 + 64) = (37, 70), printed with glyph map 1.
    EXPECT_EQ(printed, u"cg/nothere.png@37,70/1") << "the requested name printed at (x + 32, y + 64)";
    l->SetPos(-20, -50, 0, 0);
    // With no drawer installed the layer draws the name itself; at (-20, -50) the text lands near
    // (12, 14), inside the counted area.
    px = Frame(l);
    int lit = 0;
    for (int y = 14; y < 40; ++y)
        for (int x = 12; x < 64; ++x) lit += At(px, x, y) != 0xFF000000u;
    EXPECT_GT(lit, 20) << "drawn with glyph map 1 when no drawer is installed";
    l->ClearContent();
    EXPECT_FALSE(l->IsImageMissing());
    // Clearing also resets the slot's defaults: movies auto-disappear and the solid colour is
    // white.
    EXPECT_TRUE(l->GetCurrentContent()->m_MovieAutoDisappear);
    EXPECT_EQ(l->GetCurrentContent()->m_SolidColor, GxFColor(1, 1, 1, 1));
}

TEST_F(Layers, MoviesPlayAndFadeAwayWhenTheyStop) {
    GxTaskLayer* l = NewLayer();
    ASSERT_TRUE(l->SetMovieContent(u"mov/op.wmv", 320, 240, 1, 2.5, -100, true, 0));
    // Movie channels are numbered from 1, one above the slot index.
    const s32 channel = l->GetIndexPos() + 1;
    EXPECT_EQ(s32(l->GetCurrentContent()->m_MyChannel), channel);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"open " + std::to_string(channel) + " mov/op.wmv 10",
                                                         "loopstart " + std::to_string(channel) + " 2.500000",
                                                         "play " + std::to_string(channel) + " 0 -100"}));
    EXPECT_EQ(l->GetContentWidth(), 320);
    EXPECT_TRUE(l->IsMoviePlaying());
    // While the movie plays, the 1000 ms disappear time is not used.
    l->SetMovieAutoDisappearTime(1000);
    l->Update(0, 16000);
    EXPECT_FALSE(l->IsTransiting());
    services.players[channel].playing = false;
    l->Update(0, 16000);
    // Once stopped, the movie moves to the back slot and fades out, leaving the current slot
    // empty.
    EXPECT_TRUE(l->IsTransiting()) << "a stopped movie fades out";
    EXPECT_EQ(l->GetCurrentContent()->m_ContentType, kGxContentEmpty);
    // After the full second the fade is over, the back slot is cleared, and the last call closes
    // the channel.
    l->Update(0, 1000000);
    EXPECT_EQ(l->GetBackContent()->m_ContentType, kGxContentEmpty);
    EXPECT_EQ(services.calls.back(), "close " + std::to_string(channel)) << "the channel is stopped and closed";

    ASSERT_TRUE(l->SetMovieContent(u"mov/quiet.wmv", 16, 16, 0, 0, 0, false, 0));
    EXPECT_FALSE(l->IsMoviePlaying()) << "no player opened";
    EXPECT_EQ(l->GetMoviePosition(), 0.0);
    l->Update(0, 16000);
    // This movie was set not to auto-disappear, so it stays current even with no player running.
    EXPECT_EQ(l->GetCurrentContent()->m_ContentType, kGxContentMovie) << "not auto-disappearing";
}

TEST_F(Layers, DrawnInDepthOrderThroughRenderListFive) {
    GxTaskLayer* red = NewLayer();
    GxTaskLayer* blue = NewLayer();
    ASSERT_TRUE(red->SetColorContent(0xFFFF0000u, 0));
    ASSERT_TRUE(blue->SetColorContent(0xFF0000FFu, 0));
    red->SetBlendMode(1), blue->SetBlendMode(1);
    red->SetOrderZ(10);
    blue->SetOrderZ(5);
    // EnqueueRender puts each layer on the fake core's render list 5, ordered by SetOrderZ.
    red->EnqueueRender(0, 0);
    blue->EnqueueRender(0, 0);
    const auto& entries = core.GetRenderList(5)->GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.front().m_Task, blue) << "ascending depth";
    const std::vector<uint32_t> px = DrawnBy([&] { core.DrawRenderLists(); }, kScreenW, kScreenH, 0);
    // Red (Z 10) comes last in the list and, opaque over the whole screen, covers blue.
    EXPECT_EQ(At(px, 0, 0), 0xFFFF0000u) << "the deeper layer drawn last";
    core.ClearRenderLists();
}

// Writes the layer, reads it into a fresh layer, and compares the frames.
class Restore : public Layers {
protected:
    // Writes l in the chosen form and reads it into a new layer under the same tree, failing the
    // test if either step reports false.
    GxTaskLayer* SaveAndRestore(GxTaskLayer* l, bool text) {
        GxTaskLayer* copy = NewLayer();
        ltest::RoundTrip(
            text, [&](GxContentWriterBase& w) { EXPECT_TRUE(l->WriteContent(&w)); },
            [&](GxContentReaderBase& r) { EXPECT_TRUE(copy->ReadContent(&r)); });
        return copy;
    }
};

TEST_F(Restore, EveryContentKindComesBackPixelForPixel) {
    ImageSet();
    Project();
    struct Row {
        const char* what;
        std::function<void(GxTaskLayer*)> set;
    } rows[] = {
        {"project", [](GxTaskLayer* l) { ASSERT_TRUE(l->SetProjectContent(u"ui/title", u"ui", u"main", u"idle", 0, 0)); }},
        {"image-set pattern", [](GxTaskLayer* l) { ASSERT_TRUE(l->SetImageSetContent(u"ui/parts", u"icon.png", 0, 0)); }},
        {"tiled image", [](GxTaskLayer* l) { ASSERT_TRUE(l->SetFlexImageContent(u"a.png", 0)); }},
        {"colour", [](GxTaskLayer* l) { ASSERT_TRUE(l->SetColorContent(0x80FF00FFu, 0)); }},
        {"movie", [](GxTaskLayer* l) { ASSERT_TRUE(l->SetMovieContent(u"op.wmv", 20, 10, 3, 1.5, 0, true, 0)); }},
        {"render texture", [](GxTaskLayer* l) { ASSERT_TRUE(l->SetRenderTextureContent(20, 10, 0)); }},
        {"image with a sub-layer", [](GxTaskLayer* l) {
             // Three sub-layers, only the second loaded and shown, offset by (3, 1).
             ASSERT_TRUE(l->SetImageContent(u"a.png", 0));
             l->GetCurrentContent()->CreateSubLayerContents(3);
             ASSERT_TRUE(l->LoadSubLayerImage(u"face.png", 1));
             l->GetCurrentContent()->GetSubLayerContent(1)->m_OffsetPos = GxVector2(3, 1);
             l->ShowSubLayer(1);
         }},
        {"blended images", [](GxTaskLayer* l) { ASSERT_TRUE(l->SetMultiImageContent({u"a.png", u"b.png"}, 0)); }},
        {"mid cross-fade", [](GxTaskLayer* l) {
             ASSERT_TRUE(l->SetImageContent(u"a.png", 0));
             ASSERT_TRUE(l->SetImageContent(u"b.png", 400));
             l->SetLocalTransitMode(2);
             // Stops a quarter of the way into a 400 ms fade in mode 2, so both slots and the fade
             // state must be saved.
             l->Update(0, 100000);
         }},
    };
    // Each kind is saved in binary and in text form.
    for (bool text : {false, true})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (text ? " (text form)" : ""));
            GxTaskLayer* l = NewLayer();
            l->SetPos(6, 5, 0, 0);
            l->SetColor(1, 0.75f, 1, 1);
            r.set(l);
            // Players 1 and 2 cover both slots' channels; the restored movie must seek to this
            // position.
            services.players[1].position = services.players[2].position = 7.25;
            l->Update(0, 0);
            std::vector<uint32_t> before = Draw({l});
            GxTaskLayer* copy = SaveAndRestore(l, text);
            copy->Update(0, 0);
            std::vector<uint32_t> after = Draw({copy});
            EXPECT_EQ(before, after);
            // The slot index and the content type must come back as saved, as well as the pixels.
            EXPECT_EQ(copy->GetIndexPos(), l->GetIndexPos());
            EXPECT_EQ(copy->GetCurrentContent()->m_ContentType, l->GetCurrentContent()->m_ContentType);
            delete l;
            delete copy;
        }
    bool restarted = false;
    // Looks for an open followed, two calls later, by a seek on the same channel to 7.25 and then
    // a play with loop count 2 and volume -300; substr takes one character, so it fits only a
    // one-digit channel.
    for (size_t i = 0; i + 3 < services.calls.size(); ++i)
        restarted |= services.calls[i].rfind("open ", 0) == 0 && services.calls[i + 2] == "seek " +
                                                                      services.calls[i].substr(5, 1) + " 7.250000" &&
                     services.calls[i + 3].find(" 2 -300") != std::string::npos;
    EXPECT_TRUE(restarted) << "the movie is opened again at its position, loops left and the user's volume";
}

// A project layer's frame counters from a save at the ends of the integer
// range: they run on without overflow, the motion's frame in its period.
TEST_F(Restore, FrameCountersAtTheEndsOfTheRangeRunOn) {
    Project();
    for (const s32 stored : {INT32_MAX, INT32_MIN}) {
        GxTaskLayer* l = NewLayer();
        ASSERT_TRUE(l->SetProjectContent(u"ui/title", u"ui", u"main", u"idle", 0, 0));
        // Set directly to each end of the s32 range before saving.
        l->GetCurrentContent()->m_FrameCount = stored;
        GxTaskLayer* copy = SaveAndRestore(l, false);
        EXPECT_EQ(copy->GetCurrentContent()->m_FrameCount, stored);
        for (int i = 0; i < 3; ++i) copy->Update(0, 16000);
        // Counted in u32: INT32_MAX + 3 wraps to INT32_MIN + 2, and INT32_MIN + 3 stays in range.
        EXPECT_EQ(copy->GetCurrentContent()->m_FrameCount, s32(u32(stored) + 3u)) << "wrapped round, not overflowed";
        // The wrapped counter must still give a frame the motion can draw.
        Draw({copy});
        delete l;
        delete copy;
    }
}

TEST_F(Restore, DamagedSavesAreRefused) {
    GxTaskLayer* l = NewLayer();
    ASSERT_TRUE(l->SetImageContent(u"a.png", 0));
    GxLayerContent movie;
    movie.m_ContentType = kGxContentMovie;
    movie.m_MyChannel = 9;
    // A layer of the two slots' contents, showing the slot index.
    const auto layer = [](GxLayerContent& current, GxLayerContent& back, s32 index) {
        // The actor part comes first, then both slots, the layer type and the slot index, in the
        // order ReadContent reads them.
        return [&current, &back, index](GxContentWriterBase& w) {
            GxTaskActor(nullptr).WriteContent(&w);
            current.Write(&w);
            back.Write(&w);
            w.Write("m_LayerType", s32(0));
            w.Write("m_IndexPos", index);
        };
    };
    struct Row {
        const char* what;
        std::function<void(GxContentWriterBase&)> write;
        const char* line;
    } rows[] = {
        {"slot index 5", layer(*l->GetCurrentContent(), *l->GetBackContent(), 5), "m_IndexPosが不正です(5)"},
        {"movie channel 9", layer(movie, movie, 0), "m_MyChannelが不正です(9)"},
        {"a sub-layer count beyond the save",
         [&](GxContentWriterBase& w) {
             GxTaskActor(nullptr).WriteContent(&w);
             GxLayerContent c;
             c.m_ContentType = kGxContentImage;
             c.m_ContentFileName = u"a.png";
             c.CreateSubLayerContents(1);
             c.Write(&w);
             // A second slot whose sub-layer list claims 500 000 000 entries with none written
             // after it.
             w.Write("m_ContentType", s32(0));
             w.Write("m_Alpha", s32(0));
             w.Write("m_ContentFileName", u"");
             w.WriteListBegin("m_MultiContentFileName", "", 0);
             w.WriteListEnd();
             for (const char* n : {"m_Width", "m_Height"}) w.Write(n, s32(0));
             w.Write("m_ImageName", u"");
             for (const char* n : {"m_PatternIndex", "m_FrameCount"}) w.Write(n, s32(0));
             w.Write("m_MotionGroupName", u"");
             w.Write("m_MotionName", u"");
             w.Write("m_MatWorld", GxMatrix());
             w.Write("m_SolidColor", GxFColor());
             w.Write("m_MyChannel", u32(0));
             w.Write("m_LoopCount", s32(0));
             w.Write("m_LoopStartPos", 0.0);
             w.Write("m_MovieCurrentTime", 0.0);
             w.Write("m_MovieAutoDisappear", true);
             w.WriteListBegin("m_pSubLayerList", "", 500000000);
         },
         "m_pSubLayerListの要素数が不正です(500000000)"},
        // Within the bytes left at one byte an action, beyond them at an
        // action's least.
        {"1,000 actions in 20 KB",
         [&](GxContentWriterBase& w) {
             // A folder's fields and a visual parameter set come before the action list, as a
             // layer's save holds them.
             GxTaskFolder(nullptr).WriteContent(&w);
             GxActorVisualParam().Write(&w);
             w.WriteListBegin("m_ActionList", "", 1000);
             const std::vector<unsigned char> junk(20000, 0x05);
             w.WriteBinary("pad", junk.data(), u32(junk.size()));
         },
         "m_ActionListの要素数が不正です(1000)"},
        // Room for them all, but the first value is of the wrong type:
        // reading stops there, with one line.
        {"2,000 actions of nothing",
         [&](GxContentWriterBase& w) {
             GxTaskFolder(nullptr).WriteContent(&w);
             GxActorVisualParam().Write(&w);
             w.WriteListBegin("m_ActionList", "", 2000);
             // Ten f64 values per claimed action give enough bytes, but the reader expects an s32
             // first.
             for (int i = 0; i < 2000 * 10; ++i) w.Write("x", 0.0);
         },
         "ValueType Isn't VALTYPE_GxS32"},
    };
    for (const Row& r : rows) {
        qtest::LogCapture log;
        GxTaskLayer* copy = NewLayer();
        // Every row must make ReadContent return false.
        ltest::RoundTrip(false, r.write, [&](GxContentReaderBase& rd) { EXPECT_FALSE(copy->ReadContent(&rd)) << r.what; });
        EXPECT_TRUE(log.Contains(r.line)) << r.what << ": " << log.Text();
        EXPECT_LE(log.Lines().size(), 1u) << r.what << ": " << log.Text();
        // A refused read leaves the fresh layer untouched: index 0 and both slots empty.
        EXPECT_EQ(copy->GetIndexPos(), 0) << r.what;
        EXPECT_EQ(copy->GetCurrentContent()->m_ContentType, kGxContentEmpty) << r.what << ": nothing half restored";
        EXPECT_EQ(copy->GetBackContent()->m_ContentType, kGxContentEmpty) << r.what;
        delete copy;
    }
}

} // namespace
