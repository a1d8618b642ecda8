// Files held under a lock by one run, second names of a file, and allocators
// that count against the heap budget.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <list>

#include "host/budget_allocator.h"
#include "host/file_locks.h"
#include "host/links.h"

namespace fs = std::filesystem;
using host::LockedFile;

namespace {

class LockedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tvkit_locks_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// Held by one, busy for every other; stale once given up; free once removed.
TEST_F(LockedFiles, OneHolderAtATime) {
    std::string name = path("lib.$$$");
    std::unique_ptr<LockedFile> first, second;
    ASSERT_EQ(LockedFile::Create(name, first), LockedFile::Outcome::Held);
    EXPECT_EQ(LockedFile::Create(name, second), LockedFile::Outcome::Busy);
    EXPECT_EQ(LockedFile::RemoveStale(name), LockedFile::Outcome::Busy);
    EXPECT_TRUE(first->Write("abc", 3));
    EXPECT_TRUE(first->Sync());
    first.reset();
    EXPECT_EQ(fs::file_size(name), 3u);  // the name stays with what was written
    EXPECT_EQ(LockedFile::Create(name, second), LockedFile::Outcome::Stale);
    EXPECT_EQ(LockedFile::RemoveStale(name), LockedFile::Outcome::Held);
    ASSERT_EQ(LockedFile::Create(name, second), LockedFile::Outcome::Held);
    EXPECT_TRUE(second->RemoveName());
    EXPECT_FALSE(fs::exists(name));
}

// A link under the name is stale, and removing it leaves the file it leads to.
TEST_F(LockedFiles, ALinkUnderTheNameIsRemovedNotFollowed) {
    std::string name = path("lib.$$$"), target = path("notes.txt");
    std::ofstream(target) << "notes";
    fs::create_symlink(target, name);
    std::unique_ptr<LockedFile> held;
    EXPECT_EQ(LockedFile::Create(name, held), LockedFile::Outcome::Stale);
    EXPECT_EQ(fs::file_size(target), 5u);
    EXPECT_EQ(LockedFile::RemoveStale(name), LockedFile::Outcome::Held);
    EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
    EXPECT_EQ(fs::file_size(target), 5u);
}

// A second name meets the same file; a new file is created only where none is.
TEST_F(LockedFiles, SecondNamesAndNewFiles) {
    std::string a = path("a.rel"), b = path("a.bak"), c = path("c.rel");
    std::ofstream(a) << "library";
    ASSERT_TRUE(host::LinkFile(a, b));
    EXPECT_EQ(host::StatusOf(a, true).identity, host::StatusOf(b, true).identity);
    EXPECT_FALSE(host::LinkFile(a, b));  // the name is taken
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_TRUE(host::WriteNewFile(c, bytes));
    EXPECT_FALSE(host::WriteNewFile(c, bytes));
    EXPECT_EQ(fs::file_size(c), 3u);
    EXPECT_TRUE(host::SyncFolderOf(c));
    // A rename to a free name only.
    EXPECT_FALSE(host::RenameToFreeName(c, a));
    EXPECT_EQ(fs::file_size(a), 7u);
    EXPECT_TRUE(host::RenameToFreeName(c, path("d.rel")));
    EXPECT_FALSE(fs::exists(c));
    EXPECT_EQ(fs::file_size(path("d.rel")), 3u);
}

// Containers with the budget's allocator take their blocks from it, give them
// back, and fail with bad_alloc when it is spent.
TEST(BudgetAllocator, CountsEveryBlock) {
    host::HeapBudget budget(4096);
    {
        std::list<int, host::BudgetAllocator<int>> list{host::BudgetAllocator<int>(budget)};
        list.push_back(1);
        EXPECT_GE(budget.used(), sizeof(int) + host::kBlockOverhead);
        EXPECT_THROW(
            {
                for (;;) list.push_back(2);
            },
            std::bad_alloc);
        EXPECT_LE(budget.used(), budget.limit());
    }
    EXPECT_EQ(budget.used(), 0u);
}

// The links of a name are followed to the file they lead to, or to where a
// dangling one points; a loop, a pipe or a name that is no link stays as it is.
TEST_F(LockedFiles, FollowLinksFindsTheFileItself) {
    fs::create_directory(dir_ / "sub");
    std::ofstream(path("sub/lib.rel")) << "x";
    fs::create_symlink("sub/lib.rel", dir_ / "one");
    fs::create_symlink("one", dir_ / "two");
    fs::create_symlink(path("sub/lib.rel"), dir_ / "absolute");
    fs::create_symlink("sub/gone.rel", dir_ / "dangling");
    fs::create_symlink("loop_b", dir_ / "loop_a");
    fs::create_symlink("loop_a", dir_ / "loop_b");
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", dir_ / "to_fifo");
    const std::string d = dir_.string() + "/";
    EXPECT_EQ(host::FollowLinks(path("two")), d + "sub/lib.rel");
    EXPECT_EQ(host::FollowLinks(path("absolute")), d + "sub/lib.rel");
    EXPECT_EQ(host::FollowLinks(path("dangling")), d + "sub/gone.rel");
    EXPECT_EQ(host::FollowLinks(path("loop_a")), path("loop_a"));
    EXPECT_EQ(host::FollowLinks(path("to_fifo")), path("to_fifo"));
    EXPECT_EQ(host::FollowLinks(path("sub/lib.rel")), path("sub/lib.rel"));
    EXPECT_EQ(host::FollowLinks("CON"), "CON");
}

// The lock on a file holds whatever name the file is reached by; it goes
// with the holder.
TEST_F(LockedFiles, AFileLockHoldsForEveryNameOfTheFile) {
    std::ofstream(path("lib.rel")) << "x";
    fs::create_hard_link(path("lib.rel"), path("second.rel"));
    fs::create_symlink("lib.rel", dir_ / "link.rel");
    std::unique_ptr<host::FileLock> held, other;
    ASSERT_EQ(host::FileLock::Take(path("lib.rel"), held), host::FileLock::Outcome::Held);
    EXPECT_EQ(host::FileLock::Take(path("second.rel"), other), host::FileLock::Outcome::Busy);
    EXPECT_EQ(host::FileLock::Take(path("link.rel"), other), host::FileLock::Outcome::Busy);
    held.reset();
    EXPECT_EQ(host::FileLock::Take(path("second.rel"), other), host::FileLock::Outcome::Held);
    EXPECT_EQ(host::FileLock::Take(path("missing.rel"), held), host::FileLock::Outcome::Failed);
    EXPECT_EQ(host::FileLock::Take(path("."), held), host::FileLock::Outcome::Failed);
}

}  // namespace
