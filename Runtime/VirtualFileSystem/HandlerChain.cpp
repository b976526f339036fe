#include "Runtime/VirtualFileSystem/HandlerChain.h"

#include <algorithm>

template <class F> bool HandlerChain::AnyLink(F ask)
{
    for (auto it = m_Links.rbegin(); it != m_Links.rend(); ++it)
    {
        if (ask(*it))
            return true;
    }
    return false;
}

void HandlerChain::PopHandler(FileSystemHandler* handler)
{
    m_Links.erase(std::remove(m_Links.begin(), m_Links.end(), handler), m_Links.end());
}

HandlerChain& HandlerChain::First(FileSystemHandler* handler)
{
    m_Links.clear();
    m_Links.push_back(handler);
    return *this;
}

HandlerChain& HandlerChain::Then(FileSystemHandler* handler)
{
    m_Links.push_back(handler);
    return *this;
}

FileSystemHandler* HandlerChain::ExistingLink(FileEntryData& entry)
{
    for (auto it = m_Links.rbegin(); it != m_Links.rend(); ++it)
    {
        if ((*it)->Exists(entry))
            return *it;
    }
    return nullptr;
}

bool HandlerChain::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior)
{
    return AnyLink([&](FileSystemHandler* h) { return h->Open(entry, permission, behavior); });
}

bool HandlerChain::Read(FileEntryData&, uint64_t, uint64_t, void*, uint64_t& actual)
{
    actual = 0;
    return false;
}

bool HandlerChain::Read(FileEntryData&, uint64_t, void*, uint64_t& actual)
{
    actual = 0;
    return false;
}

bool HandlerChain::Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t& actual)
{
    actual = 0;
    return false;
}

bool HandlerChain::Write(FileEntryData&, uint64_t, const void*, uint64_t& actual)
{
    actual = 0;
    return false;
}

bool HandlerChain::CanHandle(const char* path)
{
    return AnyLink([&](FileSystemHandler* h) { return h->CanHandle(path); });
}

std::string HandlerChain::ToAbsolute(const char* path)
{
    for (auto it = m_Links.rbegin(); it != m_Links.rend(); ++it)
    {
        std::string absolute = (*it)->ToAbsolute(path);
        if (absolute != path)
            return absolute;
    }
    return path;
}

bool HandlerChain::IsAbsoluteFilePath(const char* path)
{
    return AnyLink([&](FileSystemHandler* h) { return h->IsAbsoluteFilePath(path); });
}

void HandlerChain::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

bool HandlerChain::Parent(FileEntryData& entry, std::string& parent)
{
    return AnyLink([&](FileSystemHandler* h) { return h->Parent(entry, parent); });
}

const char* HandlerChain::Filename(FileEntryData& entry)
{
    for (auto it = m_Links.rbegin(); it != m_Links.rend(); ++it)
    {
        if (const char* name = (*it)->Filename(entry))
            return name;
    }
    return nullptr;
}

bool HandlerChain::IsDir(FileEntryData& entry)
{
    FileSystemHandler* link = ExistingLink(entry);
    return link != nullptr && link->IsDir(entry);
}

bool HandlerChain::IsHidden(FileEntryData& entry)
{
    FileSystemHandler* link = ExistingLink(entry);
    return link != nullptr && link->IsHidden(entry);
}

bool HandlerChain::IsSymLink(FileEntryData& entry)
{
    FileSystemHandler* link = ExistingLink(entry);
    return link != nullptr && link->IsSymLink(entry);
}

DateTime HandlerChain::LastModified(FileEntryData& entry)
{
    FileSystemHandler* link = ExistingLink(entry);
    return link != nullptr ? link->LastModified(entry) : DateTime();
}

bool HandlerChain::IsLocked(FileEntryData& entry)
{
    return AnyLink([&](FileSystemHandler* h) { return h->IsLocked(entry); });
}

bool HandlerChain::HasFastHash(FileEntryData& entry, Hash128& hash)
{
    return AnyLink([&](FileSystemHandler* h) { return h->HasFastHash(entry, hash); });
}

bool HandlerChain::SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags)
{
    return AnyLink([&](FileSystemHandler* h) { return h->SetFlags(entry, mask, flags); });
}

bool HandlerChain::CreateAsFile(FileEntryData& entry)
{
    return AnyLink([&](FileSystemHandler* h) { return h->CreateAsFile(entry); });
}

bool HandlerChain::CreateAsDir(FileEntryData& entry)
{
    return AnyLink([&](FileSystemHandler* h) { return h->CreateAsDir(entry); });
}

bool HandlerChain::Delete(FileEntryData& entry, bool recursive)
{
    return AnyLink([&](FileSystemHandler* h) { return h->Delete(entry, recursive); });
}

bool HandlerChain::Target(FileEntryData& entry, FileSystemEntry& target)
{
    return AnyLink([&](FileSystemHandler* h) { return h->Target(entry, target); });
}

bool HandlerChain::Lock(FileEntryData& entry, FileLockMode mode)
{
    return AnyLink([&](FileSystemHandler* h) { return h->Lock(entry, mode); });
}

bool HandlerChain::Copy(FileEntryData& source, FileEntryData& destination)
{
    return AnyLink([&](FileSystemHandler* h) { return h->Copy(source, destination); });
}

OrvikGUID HandlerChain::GetAssetGUID(FileEntryData& entry)
{
    for (auto it = m_Links.rbegin(); it != m_Links.rend(); ++it)
    {
        OrvikGUID guid = (*it)->GetAssetGUID(entry);
        if (guid != OrvikGUID())
            return guid;
    }
    return OrvikGUID();
}

bool HandlerChain::MakeLocal(FileEntryData& entry, bool flag)
{
    return AnyLink([&](FileSystemHandler* h) { return h->MakeLocal(entry, flag); });
}

bool HandlerChain::Enumerate(const char* path, FileEntryInfoList& listing, bool recursive, void** cookie, int flags)
{
    for (auto it = m_Links.rbegin(); it != m_Links.rend(); ++it)
        (*it)->Enumerate(path, listing, recursive, cookie, flags);
    return false;
}

bool HandlerChain::Exists(FileEntryData& entry)
{
    return AnyLink([&](FileSystemHandler* h) { return h->Exists(entry); });
}
