// A font destroyed on another thread (the batch-deletion or loading thread
// runs the destructor, which closes its faces) while the main thread
// rasterises glyphs: FreeType's library is shared, so every call is
// serialised (run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/TextRendering/Tests/FontTestSupport.h"

using namespace FontTests;
using TextRenderingPrivate::Font;

TEST(FontThreads, FacesClosedOnAnotherThreadWhileTheMainThreadCachesText)
{
    SetUpFontTests();
    FontDeviceScope scope;
    Font* cached = NewDynamicFont({"DejaVu Sans"}, 14);
    for (int round = 0; round < 4; ++round)
    {
        std::vector<Font*> doomed;
        for (int i = 0; i < 4; ++i)
        {
            doomed.push_back(NewEmbeddedFont(std::string(kDejaVuFolder) + "/DejaVuSerif-Bold.ttf", 12));
            ASSERT_TRUE(CacheText(*doomed.back(), "abc"));
        }
        // The main thread's half of destruction first, as the engine does.
        std::vector<Object*> textures;
        for (Font* font : doomed)
        {
            textures.push_back(InstanceIDToObject(font->m_Texture.GetInstanceID()));
            delete_object_internal_step1(font);
        }
        std::atomic<bool> done{false};
        std::thread unloader(
            [&]
            {
                for (Font* font : doomed)
                    delete_object_internal_step2(font);
                done = true;
            });
        // At least one glyph a round, even when the other thread is done
        // before this one starts.
        UInt16 code = static_cast<UInt16>(0x100 + round * 64);
        do
        {
            ASSERT_TRUE(cached->CacheFontForText(&code, 1, 14 + round, 0));
            code = static_cast<UInt16>(code + 1);
        } while (!done.load());
        unloader.join();
        for (Object* texture : textures)
            DestroySingleObject(texture);
    }
    EXPECT_GT(cached->m_CharacterRects.size(), 0u);
    DestroyFont(cached);
}
