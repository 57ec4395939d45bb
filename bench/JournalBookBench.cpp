// Journal book costs: a spread drawn into its two page bitmaps and registered under fresh texture
// ids, the pick of a point through a book model of a few hundred triangles, building the save
// section over 100 saved games, and laying out a diary of 200 pages. Fonts and page art are the
// sample world's.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchFonts.h"
#include "Gumps/FontTable.h"
#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/TextRegion.h"
#include "scene/BitmapManager.h"
#include "scene/Element.h"
#include "scene/MeshBuffer.h"
#include "tests/support/TriangleElement.h"
#include "tools/BookArt.h"
#include "ui/BookHost.h"
#include "ui/BookPlaces.h"
#include "ui/ElementBookModel.h"
#include "ui/JournalBook.h"
#include "tests/support/NullBookHost.h"

namespace {

// The benchmarks run the journal without a game around it. Desk installs a book host, a bitmap
// manager and a root gump, opens the journal, and takes it all down again in its destructor; the
// spread, save and diary benchmarks each work through one. A host must be declared before its
// Desk, because the Desk closes the journal while that host is still installed. The pick benchmark
// needs no Desk and works on a mesh that bookModel builds by hand.
void loadSampleArt()
{
    // Static because the bitmap source set below goes on reading the map after this function has
    // returned; it also means the art is built only once.
    static const std::map<int, std::vector<std::uint8_t>> art = BookArt::bitmaps();
    gumps::setBitmapSource([](int number) {
        const auto found = art.find(number);
        // A number without art gives an empty vector.
        return found == art.end() ? std::vector<std::uint8_t>{} : found->second;
    });
    loadSampleFonts();
}

// The label is made from the slot number and no file is opened, so the saved games on disk can be
// one-byte files.
struct SaveFolderHost : NullBookHost {
    bool canSave() const override { return true; }
    std::string saveFolder() const override { return folder; }
    bool readSaveLabel(int slot, std::string& label) override
    {
        label = "The road north, day " + std::to_string(slot);
        return true;
    }
    std::string folder;
};

// A journal open under a dispatcher of its own, with an in-memory bitmap manager.
struct Desk {
    explicit Desk(BookHost* host)
    {
        loadSampleArt();
        gumps::displayBits = 16;
        previousHost = BookHost::install(host);
        previousManager = currentBitmapManager;
        // The host and the manager are made current before openJournal, so the journal opens with
        // these and not with the previous ones.
        currentBitmapManager = &manager;
        bookPlaces.reset();
        auto* root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
        book = openJournal();
    }
    ~Desk()
    {
        // The journal closes while its own host, manager and dispatcher are still in place.
        // Restoring the globals first would leave it closing against the wrong ones.
        closeJournal();
        dispatcher.removeAllRoots();
        currentBitmapManager = previousManager;
        BookHost::install(previousHost);
    }
    BitmapManager manager{"/nonexistent/bitmaps.flx", "/nonexistent/infos.flx"};
    BitmapManager* previousManager = nullptr;
    BookHost* previousHost = nullptr;
    GumpDispatcher dispatcher;
    JournalBook* book = nullptr;
};

// The contents spread drawn and registered again, as after every click.
void spreadRendered(benchmark::State& state)
{
    NullBookHost host;
    Desk desk(&host);
    desk.book->openSection(0, 0);
    for (auto _ : state) {
        // Reset on every pass so that the pages count as not yet drawn and renderPages has the
        // full work to do.
        desk.book->pagesRendered = 0;
        desk.book->renderPages();
        // Inside the timing, so dealing with the ids released by the redraw is part of the
        // measured cost.
        desk.manager.flushReleasedIds();
    }
    state.counters["textures"] = desk.book->texturesHeld();
    state.counters["fonts"] = FontTable::created() ? 1 : 0;
}
BENCHMARK(spreadRendered)->Unit(benchmark::kMillisecond);

// A book of 2 pages and a cover of 24 x 12 quads each (about 900 triangles) 440 units ahead.
std::unique_ptr<Element> bookModel()
{
    auto buffer = MeshBuffer::withCapacity(1200);
    // Lays a flat grid of 12 by 12 quads at depth 440, from z = 115 down to -115, and returns how
    // many triangles were added, at most 288.
    auto sheet = [&](float x0, float width, int texture) {
        std::vector<std::uint8_t*> added;
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < 12; ++column) {
                // Column 3 of the left page, for example, starts at -190 + 185 * 3 / 12 = -143.75.
                const float x = x0 + width * float(column) / 12, z = 115.0f - 230.0f * float(row) / 12;
                const float w = width / 12, h = 230.0f / 12;
                const Vector3 tl(x, 440, z), tr(x + w, 440, z), br(x + w, 440, z - h), bl(x, 440, z - h);
                // Both triangles share the diagonal from top left to bottom right and wind the
                // same way, so the quad faces one side.
                for (auto [a, b, c] : {std::tuple{tl, br, tr}, std::tuple{tl, bl, br}})
                    if (std::uint8_t* t = buffer->addTriangle(a, b, c)) {
                        // A null result is skipped and not counted, which keeps the material
                        // ranges below in step with the triangles really present.
                        MeshBuffer::setField(t, MeshBuffer::TriangleTexture, texture);
                        added.push_back(t);
                    }
            }
        return added.size();
    };
    // The three cover sheets lie in the same place and share one material. The pages follow in
    // statements of their own because their order in the buffer must match the order of the
    // materials.
    const std::size_t cover = sheet(-200, 400, 3728) + sheet(-200, 400, 3728) + sheet(-200, 400, 3728);
    const std::size_t left = sheet(-190, 185, 3699);
    const std::size_t right = sheet(5, 185, 3715);
    std::uint8_t* materials = buffer->allocVertexBuffer(3);
    const std::size_t counts[] = {cover, left, right};
    const int textures[] = {3728, 3699, 3715};
    std::size_t first = 0;
    for (int m = 0; m < 3; ++m) {
        std::uint8_t* material = materials + m * MeshBuffer::MaterialSize;
        MeshBuffer::setField(material, MeshBuffer::MaterialBitmap, std::uint16_t(textures[m]));
        // Each range starts where the one before it ended: with 864 cover triangles, the left page
        // starts at 864.
        MeshBuffer::setField(material, MeshBuffer::MaterialFirst, std::uint16_t(first));
        MeshBuffer::setField(material, MeshBuffer::MaterialCount, std::uint16_t(counts[m]));
        first += counts[m];
    }
    auto element = testsupport::elementOf(std::move(buffer));
    // The corners above are given relative to the camera, not to a place in the world.
    element->setCameraSpace(true);
    return element;
}

void pickOnce(benchmark::State& state)
{
    ElementBookModel model(bookModel(), [] { return ElementBookModel::Projection{320, 240, 554, 554}; });
    BookPick hit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.pick(420, 200, hit));
    }
    state.counters["triangles"] = double(model.triangles().size());
}
BENCHMARK(pickOnce)->Unit(benchmark::kMicrosecond);

// Opening the save section over 100 saved games (their headers read by the host).
void saveSectionOfHundredSaves(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "journal_book_bench_saves";
    std::filesystem::create_directories(folder);
    for (int slot = 1; slot <= 100; ++slot)
        std::ofstream(folder / ("q7game" + std::to_string(slot) + ".sav")) << "x";
    SaveFolderHost host;
    host.folder = folder.string();
    Desk desk(&host);
    for (auto _ : state) {
        // Leaving for section 0 first makes each pass enter the save section anew; both openings
        // are timed.
        desk.book->openSection(0, 0);
        desk.book->openSection(6, 0);
        benchmark::DoNotOptimize(desk.book->pageCount);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(saveSectionOfHundredSaves)->Unit(benchmark::kMillisecond);

// The diary's text of 200 pages laid out in its region.
void diaryOfTwoHundredPages(benchmark::State& state)
{
    NullBookHost host;
    Desk desk(&host);
    std::string diary;
    // Aims at 700 characters a page, 140,000 in all. An entry has about 118, so the loop writes
    // nearly 1,200 days.
    for (int day = 1; diary.size() < 200 * 700; ++day)
        diary += "Day " + std::to_string(day) + ": The miller asked me to carry a sack of barley to the waystone and "
                                                "wait there for the pedlar, who never came.\n";
    int pages = 0;
    for (auto _ : state)
        pages = desk.book->setText(diary, {{45, 45, 220, 245, 0, 255, TextRegion::TextBox}}, 12);
    // The number of pages the layout really made, which need not be exactly 200.
    state.counters["pages"] = pages;
}
BENCHMARK(diaryOfTwoHundredPages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
