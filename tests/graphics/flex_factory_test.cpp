// Tiled textures and the two name-sharing factories, with their leak
// warnings at shutdown; surfaces loaded from files.
#include "texture_fixture.h"

#include "graphics/GxDraw.h"
#include "graphics/GxGraphicsTypes.h"
#include "graphics/GxSurface.h"
#include "graphics/GxTexture.h"
#include "graphics/GxTextureFactory.h"
#include "graphics/GxTextureFlex.h"
#include "graphics/GxTextureFlexFactory.h"

using namespace gxtest;

namespace {

// Every test here runs with a started device over the fixture's folder. The two factories are
// process-wide singletons, so TearDown empties both before the base teardown. Entries one test
// leaves behind therefore do not reach the next test's counts or shutdown warnings.
class FlexTest : public DrawingTest<FileTest> {
protected:
    void SetUp() override {
        FileTest::SetUp();
        // A fatal assertion in SetUp skips the test body, so no test here runs without a device.
        ASSERT_TRUE(Start());
    }
    void TearDown() override {
        GxTextureFactory::GetInstance().Clear();
        GxTextureFlexFactory::GetInstance().Clear();
        DrawingTest::TearDown();
    }
};

TEST_F(FlexTest, TileGrids) {
    struct Row {
        u32 w, h, across, down;
    };
    // Tiles are 128 pixels square and a partial tile counts whole. 800 wide needs 7 across (6 full
    // plus 32 pixels), 600 high needs 5 down, and 129 needs 2. A zero side gives zero tiles, yet
    // creation still succeeds.
    const Row rows[] = {{800, 600, 7, 5}, {128, 128, 1, 1}, {129, 1, 2, 1}, {0, 0, 0, 0}, {0, 50, 0, 1}};
    for (const Row& r : rows) {
        GxTextureFlex f;
        ASSERT_TRUE(f.CreateTexture(u"Grid", r.w, r.h, 0)) << r.w << "x" << r.h;
        EXPECT_EQ(f.GetTilesAcross(), r.across) << r.w << "x" << r.h;
        EXPECT_EQ(f.GetTilesDown(), r.down) << r.w << "x" << r.h;
        EXPECT_EQ(f.GetTileArray().size(), size_t(r.across) * r.down);
        EXPECT_EQ(f.GetTileWidth(), 128u);
        EXPECT_EQ(f.GetCoveredWidth(), r.w);
        EXPECT_EQ(f.GetPool(), kGxPoolManaged);
        // Memory is charged for whole tiles at 4 bytes a texel, not for the image: 800x600 gives
        // 4*128*128*35 = 2293760 bytes.
        EXPECT_EQ(f.GetMemorySize(), 4u * 128 * 128 * r.across * r.down);
        // The name is stored lowered, whatever case was passed.
        EXPECT_EQ(f.GetName(), u"grid");
        EXPECT_EQ(f.GetRefCount(), 1u);
        EXPECT_TRUE(GxD3DResourceManage::GetInstance().IsRegistered(&f));
    }
    qtest::LogCapture log;
    GxTextureFlex huge;
    // The log prints the size as signed, so 0xFFFFFF80 appears as -128. A failed creation leaves
    // no tiles and no registry entry.
    EXPECT_FALSE(huge.CreateTexture(u"huge", 0xFFFFFF80u, 0xFFFFFF80u, 0)) << "no tile array for a size no image has";
    EXPECT_TRUE(log.Contains("Error/FlexTexture CreateTexture Failed(Name:\"huge\" Size:-128,-128 ")) << log.Text();
    EXPECT_TRUE(huge.GetTileArray().empty());
    EXPECT_FALSE(GxD3DResourceManage::GetInstance().IsRegistered(&huge));
}

TEST_F(FlexTest, FromFileEdgeTilesHoldTheImagesLastColumnsAndRows) {
    const std::vector<uint32_t> px = Pattern(800, 600);
    PutPng("bg.png", 800, 600, px);
    GxTextureFlex f;
    ASSERT_TRUE(f.CreateFromFile(u"BG.png", 0, 0));
    EXPECT_EQ(f.GetName(), u"bg.png");
    ASSERT_EQ(f.GetTilesAcross(), 7u);
    ASSERT_EQ(f.GetTilesDown(), 5u);
    // Tiles are stored row by row. Tile (column c, row r) sits at index r*7+c and starts at image
    // pixel (128c, 128r).
    auto tiles = f.GetTileArray();
    // The last tile: column 6 covers 32 pixels, row 4 covers 88.
    std::vector<uint32_t> last = tiles[4 * 7 + 6]->surface_level(0)->read_argb();
    // The first texel of the last tile is image pixel (768, 512).
    EXPECT_EQ(last[0], px[512 * 800 + 768]);
    // Texel (31, 87) of that tile is the image's bottom-right pixel (799, 599).
    EXPECT_EQ(last[87 * 128 + 31], px[599 * 800 + 799]);
    EXPECT_EQ(last[87 * 128 + 32], 0u) << "beyond the image the tile stays as made";
    EXPECT_EQ(last[88 * 128], 0u);
    std::vector<uint32_t> middle = tiles[2 * 7 + 3]->surface_level(0)->read_argb();
    // Tile (3, 2) starts at image pixel (384, 256), so its texel (7, 5) is image pixel (391, 261).
    EXPECT_EQ(middle[5 * 128 + 7], px[(256 + 5) * 800 + 384 + 7]);

    // Device loss leaves the managed tiles be.
    ASSERT_TRUE(GxGraphics::ResetDevice(true, 0, 0, nullptr));
    // The tiles are compared by pointer: the managed tiles are not made again by the reset.
    EXPECT_EQ(f.GetTileArray()[0], tiles[0]);
}

TEST_F(FlexTest, DrawnTileByTileAndWhole) {
    const std::vector<uint32_t> px = Pattern(200, 150, true);
    PutPng("pic.png", 200, 150, px);
    GxTextureFlex f;
    ASSERT_TRUE(f.CreateFromFile(u"pic.png", 0, 0));
    // The 320x200 target is cleared to 0xFF0000FF, so untouched pixels can be told from drawn
    // ones, which may be 0.
    Begin(320, 200, 0xFF0000FFu);
    // The 200x150 image takes a 2x2 grid of tiles, 256x256 in all, drawn at (10, 20).
    GxDrawTextureFlex(&f, 10, 20, nullptr, nullptr, nullptr, 0xFFFFFFFFu, 0, 1);
    std::vector<uint32_t> out = End();
    int wrong = 0;
    for (u32 y = 0; y < 150; ++y)
        for (u32 x = 0; x < 200; ++x) wrong += out[(y + 20) * 320 + x + 10] != px[y * 200 + x];
    EXPECT_EQ(wrong, 0) << "unscaled tiles land texel on pixel";
    // Screen x 210 is grid column 200, the first texel past the image, inside the right-hand tiles
    // where they hold 0.
    EXPECT_EQ(out[20 * 320 + 10 + 200], 0u) << "edge tiles are drawn whole, past the image";
    EXPECT_EQ(out[(20 + 150) * 320 + 10], 0u);
    // Screen x 266 is grid column 256, past the second tile column, so the clear colour shows.
    EXPECT_EQ(out[100 * 320 + 10 + 256], 0xFF0000FFu) << "beyond the last tile nothing is drawn";
    // Row 19 lies just above the texture.
    EXPECT_EQ(out[19 * 320 + 10], 0xFF0000FFu);

    // Tiles wholly outside the viewport are skipped one by one: with the
    // texture far to the left only the last column's tiles remain.
    Begin(320, 200, 0xFF0000FFu);
    // At x -250, tile column 0 spans screen x -250 to -123 and is skipped. Column 1 spans -122 to
    // 5, which is grid x 128 to 255.
    GxDrawTextureFlex(&f, -250, 0, nullptr, nullptr, nullptr, 0xFFFFFFFFu, 0, 1);
    out = End();
    EXPECT_EQ(out[0], 0u) << "x 250 of the grid is the transparent part of the last tile";
    // Screen x 6 is grid x 256, past the grid.
    EXPECT_EQ(out[6], 0xFF0000FFu);
}

TEST_F(FlexTest, UnreadableFileFailsAndIsNotKept) {
    // This file is one the loader rejects, as the expected log message below states.
    Put("bad.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0x40, 0,
                    0, 0, 0x40, 0, 8, 6, 0, 0, 0});
    qtest::LogCapture log;
    GxTextureFlex f;
    EXPECT_FALSE(f.CreateFromFile(u"bad.png", 0, 0));
    // A failed load sets the create-failed flag and leaves no registry entry.
    EXPECT_TRUE(f.IsCreateFailed());
    EXPECT_TRUE(log.Contains("Error/ImageLoadFromFile Failed(Name:\"bad.png\" PNG chunk runs past the end of the data)\n"))
        << log.Text();
    EXPECT_FALSE(GxD3DResourceManage::GetInstance().IsRegistered(&f));
    GxTextureFlexFactory& factory = GxTextureFlexFactory::GetInstance();
    // The factory returns null both for an unloadable file and for a missing one, and keeps
    // neither, so its count stays 0.
    EXPECT_EQ(factory.Create(u"bad.png", kGxTextureFlexKindFile, 0, 0, 0), nullptr);
    EXPECT_EQ(factory.Create(u"missing.png", kGxTextureFlexKindFile, 0, 0, 0), nullptr);
    EXPECT_EQ(factory.GetCount(), 0u);
}

TEST_F(FlexTest, FactoriesShareByNameWithoutRegardToCase) {
    PutPng("face.png", 8, 8, Pattern(8, 8));
    GxTextureFactory& factory = GxTextureFactory::GetInstance();
    // The first Create loads the 8x8 file. Names are matched lowered, so later calls in any case
    // find this entry.
    GxD3DResourceBase* a = factory.Create(u"Face.PNG", kGxTextureKindFile, 0, 0, 1, 0, 0, true);
    ASSERT_NE(a, nullptr);
    // A second Create under the same name returns the existing texture with one more reference. It
    // ignores the kind and size asked, so the image width stays 8, not 64.
    GxD3DResourceBase* b = factory.Create(u"face.png", kGxTextureKindEmpty, 64, 64, 1, 0, 0, false);
    EXPECT_EQ(a, b) << "same name: the same texture, whatever else is asked";
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(factory.Find(u"FACE.png"), a);
    EXPECT_EQ(a->GetRefCount(), 2u) << "Find takes no reference";
    EXPECT_EQ(static_cast<GxTexture*>(a)->GetImageWidth(), 8u);
    // Release drops one reference; the entry stays while one reference remains.
    factory.Release(a);
    EXPECT_EQ(factory.GetCount(), 1u);
    // ReleaseByName drops the last reference and removes the entry.
    factory.ReleaseByName(u"FACE.PNG");
    EXPECT_EQ(factory.GetCount(), 0u);
    EXPECT_EQ(factory.Find(u"face.png"), nullptr);

    GxD3DResourceBase* rt = factory.Create(u"rt", kGxTextureKindRenderTarget, 100, 50, 1, 0, 0, false);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->GetObjectType(), u32(OBJTYPE_RENDERTARGET));
    // The asked width of 100 is rounded up to the power of two 128.
    EXPECT_EQ(static_cast<GxTexture*>(rt)->GetWidth(), 128u);
    // Kinds 0, 4 and 8 are refused and add no entry.
    for (u32 kind : {0u, 4u, 8u})
        EXPECT_EQ(factory.Create(u"other", kind, 8, 8, 1, 0, 0, false), nullptr) << kind;
    EXPECT_EQ(factory.GetCount(), 1u);

    qtest::LogCapture log;
    // A missing file logs the open error with the name as given, and adds nothing.
    EXPECT_EQ(factory.Create(u"missing.png", kGxTextureKindFile, 0, 0, 1, 0, 0, true), nullptr);
    EXPECT_TRUE(log.Contains("Error/GetInfoFromFile Open error(Name:missing.png)\n")) << log.Text();
    EXPECT_EQ(factory.GetCount(), 1u);
    factory.Release(rt);
}

TEST_F(FlexTest, PreparedTexturesAreKeptEmptyForAWorker) {
    // Beside the folder, one whose name differs only in case: the lowered path would find that one.
    for (const char* d : {"Later_DIR", "later_dir"}) std::filesystem::create_directory(dir_.path() / d);
    PutPng("Later_DIR/later.png", 4, 4, std::vector<uint32_t>(16, 0xFF112233u));
    // The stored name is lowered, but the full path handed to the texture keeps its case.
    const std::u16string later = dir_.u16("Later_DIR/Later.png");
    GxTextureFactory& factory = GxTextureFactory::GetInstance();
    // CreateEx enters a texture that has no device texture yet. The file is read later, by
    // ExecuteJob.
    GxD3DResourceBase* r = factory.CreateEx(later.c_str(), kGxTextureKindFile, 0, 0, 1, 0, 0, false);
    ASSERT_NE(r, nullptr);
    auto* t = static_cast<GxTexture*>(r);
    EXPECT_FALSE(t->HasTexture());
    EXPECT_EQ(factory.GetCount(), 1u);
    EXPECT_EQ(factory.CreateEx(u"missing.png", kGxTextureKindFile, 0, 0, 1, 0, 0, false) != nullptr, true)
        << "preparing does not look at the file";
    // ExecuteJob is called here on the test thread with null arguments and performs the deferred
    // load. The 4x4 file is a single colour, so pixel (3, 3) must carry it.
    t->ExecuteJob(nullptr, nullptr);
    EXPECT_EQ(t->GetPixel(3, 3), 0xFF112233u);
    GxTextureFlexFactory& flex = GxTextureFlexFactory::GetInstance();
    // The flex factory defers in the same way: there are no tiles until ExecuteJob runs.
    GxD3DResourceBase* f = flex.CreateEx(later.c_str(), kGxTextureFlexKindFile, 0, 0, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(static_cast<GxTextureFlex*>(f)->HasTexture());
    f->ExecuteJob(nullptr, nullptr);
    EXPECT_TRUE(static_cast<GxTextureFlex*>(f)->HasTexture());
    EXPECT_EQ(static_cast<GxTextureFlex*>(f)->GetImageWidth(), 4u);
}

TEST_F(FlexTest, ReleasingWhatTheFactoryDoesNotHoldWarns) {
    // These warnings are slight errors, so they are logged only while skipping is off.
    GxSetSkipSlightError(false);
    qtest::LogCapture log;
    GxTexture foreign;
    // A texture the factory never made is reported by its address, so only the "0x" prefix is
    // matched.
    GxTextureFactory::GetInstance().Release(&foreign);
    GxTextureFactory::GetInstance().ReleaseByName(u"nothing.png");
    GxTextureFlexFactory::GetInstance().ReleaseByName(u"nothing.png");
    EXPECT_TRUE(log.Contains("Warning/GxTextureFactory You tried to release the texture does not exist(0x")) << log.Text();
    EXPECT_TRUE(log.Contains("Warning/GxTextureFactory You tried to release the texture does not exist(nothing.png)\n"));
    EXPECT_TRUE(log.Contains("Warning/GxTextureFlexFactory You tried to release the texture does not exist(nothing.png)\n"));
    log.Clear();
    // With skipping on, the same warning is dropped.
    GxSetSkipSlightError(true);
    GxTextureFactory::GetInstance().ReleaseByName(u"nothing.png");
    EXPECT_TRUE(log.Lines().empty()) << "slight errors skipped";
    // Turns skipping off again, so later tests still see warnings.
    GxSetSkipSlightError(false);
}

TEST_F(FlexTest, DumpAndShutdownLeakWarnings) {
    GxTextureFactory& factory = GxTextureFactory::GetInstance();
    ASSERT_NE(factory.Create(u"One", kGxTextureKindEmpty, 8, 8, 1, 0, 0, false), nullptr);
    ASSERT_NE(factory.Create(u"two", kGxTextureKindEmpty, 8, 8, 1, 0, 0, false), nullptr);
    // A 300x10 flex texture gives the flex factory one entry.
    ASSERT_NE(GxTextureFlexFactory::GetInstance().Create(u"flex", kGxTextureFlexKindEmpty, 300, 10, 0), nullptr);
    GxSetSkipSlightError(false);
    qtest::LogCapture log;
    factory.Dump();
    // The dump lists the lowered names between start and end markers.
    EXPECT_EQ(log.Text(), "---GxTextureFactory dump start---\ntotal 2 textures\none\ntwo\n---GxTextureFactory dump end---\n");
    log.Clear();
    // Finalize logs one warning for each factory that still holds entries, with its count, and
    // then empties both factories.
    GxGraphics::Finalize();
    EXPECT_EQ(log.Text(),
              "Warning/GxTextureFactory is not Released(count=2)\nWarning/GxTextureFlexFactory is not Released(count=1)\n");
    EXPECT_EQ(factory.GetCount(), 0u);
    EXPECT_EQ(GxTextureFlexFactory::GetInstance().GetCount(), 0u);
}

TEST_F(FlexTest, SurfacesFromFilesAndStretchCopies) {
    const std::vector<uint32_t> px = Pattern(20, 10, true);
    PutPng("s.png", 20, 10, px);
    GxSurface s;
    // A surface loaded from a file goes to the scratch pool and keeps the image's own size, 20x10.
    ASSERT_TRUE(s.CreateFromFile(u"S.png", 0, 0));
    EXPECT_EQ(s.GetPool(), kGxPoolScratch);
    EXPECT_EQ(s.GetAskedWidth(), 20u);
    EXPECT_EQ(s.GetWidth(), 20u) << "no rounding for surfaces";
    EXPECT_EQ(s.GetName(), u"s.png");
    EXPECT_EQ(s.GetD3DSurface()->read_argb(), px);
    auto kept = s.GetD3DSurface();
    // The surface is compared by pointer: the scratch surface survives the reset unchanged.
    ASSERT_TRUE(GxGraphics::ResetDevice(true, 0, 0, nullptr));
    EXPECT_EQ(s.GetD3DSurface(), kept) << "scratch surfaces keep their contents";

    GxSurface big;
    ASSERT_TRUE(big.CreateSurface(u"big", 40, 20, 0));
    // The copy is scaled to 40x20, so the corners are compared with a tolerance of 2 per channel.
    EXPECT_TRUE(big.StretchRect(nullptr, &s, nullptr, 2));
    std::vector<uint32_t> out = big.GetD3DSurface()->read_argb();
    EXPECT_LE(MaxChannelDiff(out[0], px[0]), 2);
    EXPECT_LE(MaxChannelDiff(out[19 * 40 + 39], px[9 * 20 + 19]), 2);
    GxRect part{0, 0, 10, 5};
    // Copying a 10x5 part into the same rectangle is unscaled, so pixel (9, 4) matches exactly.
    EXPECT_TRUE(big.StretchRect(&part, &s, &part, 1));
    EXPECT_EQ(big.GetD3DSurface()->read_argb()[4 * 40 + 9], px[4 * 20 + 9]);
    GxRect outside{0, 0, 100, 100};
    // A destination rectangle reaching beyond the 40x20 surface is refused.
    EXPECT_FALSE(big.StretchRect(&outside, &s, nullptr, 1));
    ASSERT_TRUE(big.SaveToFile(u"big.png"));
    // A 40x20 surface decodes to 800 pixels.
    EXPECT_EQ(Decoded("big.png").size(), 800u);

    qtest::LogCapture log;
    GxSurface missing;
    // The narrow-name variant fails in the same way on a missing file and sets create-failed.
    EXPECT_FALSE(missing.CreateFromFileA("missing.png", 0, 0));
    EXPECT_TRUE(missing.IsCreateFailed());
    EXPECT_TRUE(log.Contains("Error/GetInfoFromFile Open error(Name:missing.png)\n"));
}

} // namespace
