// A fixed list of function pointers: registration takes the first free
// entry, invocation calls every filled entry in entry order.
#pragma once

#include <cstddef>
#include <utility>

template <class Function, size_t Count = 20> struct CallbackArray
{
    Function* entries[Count];

    // False (nothing stored) when every entry is taken.
    bool Register(Function* callback)
    {
        for (Function*& entry : entries)
        {
            if (entry == nullptr)
            {
                entry = callback;
                return true;
            }
        }
        return false;
    }

    // Clears every entry that holds the callback.
    void Unregister(Function* callback)
    {
        for (Function*& entry : entries)
        {
            if (entry == callback)
                entry = nullptr;
        }
    }

    template <class... Args> void Invoke(Args&&... args) const
    {
        for (size_t i = 0; i < Count; ++i)
        {
            if (Function* entry = entries[i])
                entry(args...);
        }
    }

    bool Contains(Function* callback) const
    {
        for (Function* entry : entries)
        {
            if (entry == callback)
                return true;
        }
        return false;
    }
};
