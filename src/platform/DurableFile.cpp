// SPDX-License-Identifier: MIT
// The durable save: the checks, the buffering, the temporary names and the order of the commit,
// the same on every system. What the system itself does (open the folder, make, write, sync,
// replace and remove the temporary file) comes from SaveSteps.h.

#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "platform/SaveSteps.h"
#include "util/Errors.h"

namespace korva::platform {

namespace {

constexpr std::size_t kPiece = std::size_t{256} * 1024; // bytes gathered before one write
constexpr int kNameAttempts = 100;
constexpr std::string_view kTemporaryPrefix = ".korva-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kRandomLetters = 6;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

bool isLetter(char c) { return kLetters.find(c) != std::string_view::npos; }

std::string withSeparator(const std::string& folder, const std::string& name)
{
    std::string path = folder;
    if (!path.empty() && path.back() != FolderSeparator() && path.back() != '/')
        path.push_back(FolderSeparator());
    return path + name;
}

long long secondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Lower-case letters and digits only: the same name on a file system that folds case.
std::string steps::TemporaryName()
{
    static std::mt19937_64 generator{std::random_device{}()};
    std::string name(kTemporaryPrefix);
    for (std::size_t i = 0; i < kRandomLetters; ++i)
        name.push_back(kLetters[generator() % kLetters.size()]);
    name += kTemporarySuffix;
    return name;
}

bool steps::IsTemporaryName(std::string_view name)
{
    if (name.size() != kTemporaryPrefix.size() + kRandomLetters + kTemporarySuffix.size() ||
        name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
        name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix)
        return false;
    const std::string_view letters = name.substr(kTemporaryPrefix.size(), kRandomLetters);
    return std::all_of(letters.begin(), letters.end(), isLetter);
}

// ---- Folder --------------------------------------------------------------------------------

class Folder::Impl {
public:
    explicit Impl(const std::string& path)
        : m_path(path)
        , m_since(secondsNow())
    {}

    // The folder's handle, opened at the first call; throws StepFailure when it cannot be.
    steps::FolderHandle& handle()
    {
        if (m_path.empty())
            throw steps::StepFailure{"no folder was chosen"};
        if (m_path.find('\0') != std::string::npos)
            throw steps::StepFailure{"the path holds a NUL character"};
        if (!m_handle) {
            steps::PrepareProcess();
            m_handle = steps::OpenFolder(m_path);
        }
        return *m_handle;
    }

    bool keptOff(const FileIdentity& file) const
    {
        return std::find(m_keptOff.begin(), m_keptOff.end(), file) != m_keptOff.end();
    }

    std::string m_path;
    long long m_since;
    std::vector<FileIdentity> m_keptOff;

private:
    steps::FolderPtr m_handle;
};

Folder::Folder(const std::string& path)
    : m_impl(std::make_unique<Impl>(path))
{}

Folder::~Folder() = default;

const std::string& Folder::path() const { return m_impl->m_path; }

void Folder::keepOff(const FileIdentity& file) { m_impl->m_keptOff.push_back(file); }

std::vector<std::string> Folder::removeStaleTemporaries()
{
    std::vector<std::string> removed;
    try {
        for (const std::string& name : steps::RemoveStaleTemporaries(m_impl->handle(), m_impl->m_since))
            removed.push_back(withSeparator(m_impl->m_path, name));
    } catch (const steps::StepFailure&) {
        // the first save says why the folder cannot be used
    }
    return removed;
}

// ---- DurableFile ---------------------------------------------------------------------------

void (*DurableFile::afterReplaceForTests)(const std::string& path) = nullptr;

class DurableFile::Impl {
public:
    Impl(std::unique_ptr<Folder> own, Folder& folder, const std::string& name);
    ~Impl() { abort(); }

    void append(std::string_view bytes);
    void commit();
    void abort() noexcept;

    std::string m_path;

private:
    [[noreturn]] void fail(const std::string& reason);
    template <class Step>
    auto step(Step&& run);
    void checkTarget();
    void openTemporary();
    void flush();

    std::unique_ptr<Folder> m_ownFolder; // a folder opened for this file alone
    Folder& m_folder;
    std::string m_name;
    steps::Target m_target;
    steps::TemporaryPtr m_file;
    std::string m_pending;
};

// Runs one system step; its failure ends the save with the reason.
template <class Step>
auto DurableFile::Impl::step(Step&& run)
{
    try {
        return run();
    } catch (const steps::StepFailure& failure) {
        fail(failure.reason);
    }
}

DurableFile::Impl::Impl(std::unique_ptr<Folder> own, Folder& folder, const std::string& name)
    : m_path(withSeparator(folder.path(), name))
    , m_ownFolder(std::move(own))
    , m_folder(folder)
    , m_name(name)
{
    if (folder.path().empty())
        fail("no folder was chosen");
    if (m_path.find('\0') != std::string::npos)
        fail("the path holds a NUL character");
    if (const std::string fault = FileNameFault(name); !fault.empty())
        fail(fault);
    checkTarget();
    openTemporary();
    m_pending.reserve(kPiece);
}

void DurableFile::Impl::fail(const std::string& reason)
{
    abort();
    throw KorvaError("Cannot write " + m_path + ": " + reason);
}

// Only a regular file is replaced, and never one kept off (the open year database, whatever name
// it has here).
void DurableFile::Impl::checkTarget()
{
    m_target = step([&] { return steps::InspectTarget(m_folder.m_impl->handle(), m_name); });
    if (!m_target.refusal.empty())
        fail(m_target.refusal);
    if (m_target.existing && m_folder.m_impl->keptOff(*m_target.existing))
        fail("it is the year database that is open; choose another folder");
}

// An unnamed temporary file where the file system makes one, else a fresh name in the folder (a
// name already taken means another try). The old file's group and group bits carry over.
void DurableFile::Impl::openTemporary()
{
    steps::FolderHandle& folder = m_folder.m_impl->handle();
    step([&] {
        m_file = steps::OpenUnnamed(folder);
        for (int attempt = 0; !m_file && attempt < kNameAttempts; ++attempt)
            m_file = steps::OpenNamed(folder, steps::TemporaryName());
        if (!m_file)
            throw steps::StepFailure{"no free name for a temporary file"};
        steps::SetAccess(*m_file, m_target);
    });
}

void DurableFile::Impl::flush()
{
    step([&] { steps::Write(*m_file, m_pending); });
    m_pending.clear();
}

void DurableFile::Impl::append(std::string_view bytes)
{
    if (!m_file)
        throw KorvaError("Cannot write " + m_path + ": the file was already closed");
    if (m_pending.size() + bytes.size() > kPiece)
        flush();
    if (bytes.size() >= kPiece)
        step([&] { steps::Write(*m_file, bytes); });
    else
        m_pending.append(bytes);
}

// Written, synced, named in the folder (an unnamed file gets a temporary name first: a name can
// only be replaced by a rename), moved over the name, and the folder synced.
void DurableFile::Impl::commit()
{
    if (!m_file)
        throw KorvaError("Cannot write " + m_path + ": the file was already closed");
    flush();
    steps::FolderHandle& folder = m_folder.m_impl->handle();
    step([&] {
        steps::Sync(*m_file);
        bool named = false;
        for (int attempt = 0; !named && attempt < kNameAttempts; ++attempt)
            named = steps::NameTemporary(folder, *m_file, steps::TemporaryName());
        if (!named)
            throw steps::StepFailure{"no free name for a temporary file"};
        steps::Replace(folder, *m_file, m_name);
    });
    m_file.reset();
    if (afterReplaceForTests)
        afterReplaceForTests(m_path);
    step([&] {
        try {
            steps::SyncFolder(folder);
        } catch (const steps::StepFailure& failure) {
            throw steps::StepFailure{"the file is in place but its folder could not be synced: " + failure.reason};
        }
    });
}

void DurableFile::Impl::abort() noexcept
{
    m_file.reset();
    m_pending.clear();
}

DurableFile::DurableFile(const std::string& folder, const std::string& name)
{
    auto own = std::make_unique<Folder>(folder);
    Folder& held = *own;
    m_impl = std::make_unique<Impl>(std::move(own), held, name);
}

DurableFile::DurableFile(Folder& folder, const std::string& name)
    : m_impl(std::make_unique<Impl>(nullptr, folder, name))
{}

DurableFile::~DurableFile() = default;

const std::string& DurableFile::path() const { return m_impl->m_path; }

void DurableFile::append(std::string_view bytes) { m_impl->append(bytes); }

void DurableFile::commit() { m_impl->commit(); }

void DurableFile::abort() noexcept { m_impl->abort(); }

} // namespace korva::platform
