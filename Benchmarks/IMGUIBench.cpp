// imgui/buttons_1000: 1,000 buttons through a layout, a mouse-down and a
// repaint event on the native GUI (on a recording device, the text module
// installed with the built-in font's face) against Dear ImGui building one
// frame of 1,000 buttons into its draw data (benchmark only).
#include <benchmark/benchmark.h>

#include <imgui/imgui.h>

#include <string>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
const int kButtons = 1000;

// Sums the live allocations of all allocators, skipping empty slots. The total is not limited to
// the GUI, so only the difference between two calls means something.
size_t LiveGUIAllocations()
{
    MemoryManager& manager = GetMemoryManager();
    size_t count = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        if (BaseAllocator* allocator = manager.GetAllocatorAtIndex(i))
            count += allocator->GetNumberOfAllocations();
    return count;
}

RectT<float> ButtonRect(int i)
{
    // Ten columns 110 apart and rows 24 apart, each button 100 by 20. Button 104 is column 4 of
    // row 10, at (450, 250).
    return RectT<float>(float(10 + (i % 10) * 110), float(10 + (i / 10) * 24), 100, 20);
}

// Returns null when the font file cannot be opened. Otherwise data, size and texture are all set
// before AwakeFromLoad, which comes last.
TextRenderingPrivate::Font* MakeBenchFont()
{
    FILE* f = std::fopen("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "rb");
    if (f == nullptr)
        return nullptr;
    std::vector<char> bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    using TextRenderingPrivate::Font;
    Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
    font->Reset();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    font->m_FontData.assign(bytes.begin(), bytes.end());
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontNames = {"Embedded"};
    font->m_FontSize = 13;
    font->m_Texture = texture;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}

void IMGUIButtonsEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    RecordingGfxDevice device;
    // The recording device is a local, so both device pointers have to be put back before the
    // function returns.
    GfxDevice* savedMain = GetUncheckedGfxDevice();
    GfxDevice* savedReal = GetUncheckedRealGfxDevice();
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    gGraphicsCaps.maxTextureSize = 4096;
    if (TextRendering::GetITextRendering() == nullptr)
    {
        TextRenderingPrivate::Font::InitializeClass();
        TextRenderingPrivate::InitializeTextRenderingModule();
    }
    // Made once and kept, since the library may call this function several times.
    static TextRenderingPrivate::Font* s_Font = MakeBenchFont();
    if (GetGUIStatePtr() == nullptr)
        InitGUIState();
    GUIState& gui = GetGUIState();
    Texture2D* background = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    background->InitTexture(8, 8, kTexFormatRGBA32);
    GUIStyle style;
    style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), background);
    style.SetStyleState(1, ColorRGBAf(0, 0, 0, 1), background);
    style.m_Font = PPtr<TextRenderingPrivate::Font>(s_Font);
    style.m_Alignment = 4;
    // Built before the timed loop, so string conversion is not measured.
    std::vector<GUIContent> contents(kButtons);
    for (int i = 0; i < kButtons; ++i)
        contents[i].m_Text = UTF16String(("Button " + std::to_string(i)).c_str());
    ObjectGUIState script;
    const InputEvent::Type events[3] = {InputEvent::kLayout, InputEvent::kMouseDown, InputEvent::kRepaint};
    int clicks = 0;
    auto frame = [&]()
    {
        for (InputEvent::Type type : events)
        {
            InputEvent e;
            e.type = type;
            e.mousePosition = Vector2f(555, 255);
            gui.SetEvent(e);
            gui.BeginOnGUI(script);
            gui.m_ClipState.BeginOnGUI(*gui.m_CurrentEvent);
            for (int i = 0; i < kButtons; ++i)
                clicks += IMGUI::GUIButton(gui, ButtonRect(i), contents[i], style) ? 1 : 0;
            // Closes in the reverse order of opening: the clip state still uses the current event,
            // so it ends before the GUI state does.
            gui.m_ClipState.EndOnGUI(*gui.m_CurrentEvent);
            gui.EndOnGUI();
        }
        // The event list has a mouse-down but no mouse-up, so a control that took the mouse would
        // keep it. Clearing it by hand starts every frame alike.
        GetEternalGUIState()->m_HotControl = 0;
        // Drops the recorded calls, which would otherwise pile up from frame to frame.
        device.ClearCalls();
    };
    frame(); // warm: IDs, text meshes, call record capacity
    frame();
    const size_t before = LiveGUIAllocations();
    for (auto _ : state)
    {
        frame();
        benchmark::ClobberMemory();
    }
    // Each iteration sends three events: 30 more live allocations after 10 iterations give 30 / (3
    // * 10) = 1. Converting before subtracting lets a drop show as a negative number instead of
    // wrapping around.
    state.counters["live_allocs_per_event"] =
        (static_cast<double>(LiveGUIAllocations()) - static_cast<double>(before)) / (3.0 * static_cast<double>(state.iterations()));
    benchmark::DoNotOptimize(clicks);
    DestroySingleObject(background);
    SetGfxDevice(savedMain);
    SetRealGfxDevice(savedReal);
}

void IMGUIButtonsDearImGui(benchmark::State& state)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 1024);
    io.DeltaTime = 1.0f / 60.0f;
    // A null name turns off ImGui's settings file, so no disk access enters the timing.
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // No renderer backend is attached here, so the font atlas is built by this call, ahead of the
    // first NewFrame. The pixels themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    std::vector<std::string> labels;
    for (int i = 0; i < kButtons; ++i)
        labels.push_back("Button " + std::to_string(i));
    int clicks = 0;
    bool down = false;
    auto frame = [&]()
    {
        io.MousePos = ImVec2(555, 255);
        // Alternates press and release from frame to frame, set before NewFrame because that is
        // where ImGui reads its input. A button reports a click on release by default, so a click
        // takes two frames.
        down = !down;
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        // Position and size apply to the next window begun, so both calls must come before Begin.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("buttons");
        for (int i = 0; i < kButtons; ++i)
            clicks += ImGui::Button(labels[i].c_str(), ImVec2(100, 20)) ? 1 : 0;
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    };
    // Two untimed frames let ImGui create its window and grow its buffers, and bring the mouse
    // button back to released.
    frame();
    frame();
    for (auto _ : state)
        frame();
    benchmark::DoNotOptimize(clicks);
    ImGui::DestroyContext(context);
}
} // namespace

BENCHMARK(IMGUIButtonsEngine)->Name("imgui/buttons_1000/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(IMGUIButtonsDearImGui)->Name("imgui/buttons_1000/imgui")->Unit(benchmark::kMicrosecond);
