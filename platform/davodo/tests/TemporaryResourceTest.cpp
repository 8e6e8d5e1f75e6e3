/*
 * Follows file resources from SDKGetResource through their streams to the file on disk, mostly for
 * the file-system-temporary protocol. The first test checks that each request gets a file of its
 * own, that the file can be written and read back, and that it lives as long as its last
 * reference. The second checks refused names and arguments, a folder that cannot take the file,
 * and a plain file that opens for reading only. That test moves the temporary folder for the whole
 * process and has to set it back before it ends.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/davodo/SdlSymbols.h"
#include "testing/TempProgramFolder.h"

namespace orveld::sdk {
namespace {

namespace fs = std::filesystem;

// Reads the file without the SDK's streams, so a fault in those cannot hide itself. Binary mode
// keeps the bytes as they are.
std::string contents(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The path comes as wide text from the resource's info object and is narrowed for comparison with
// fs paths.
fs::path pathOf(base::ISDKResource* resource)
{
    SDKRefPtr<base::ISDKResourceInfo> info;
    std::wstring path;
    EXPECT_EQ(resource->GetResourceInfo(info.put()), kSdkOk);
    EXPECT_EQ(info->GetPath(path), kSdkOk);
    return NarrowString(path);
}

TEST(TemporaryResource, ANewPrivateFileWrittenByStreamAndGoneWithTheLastReference)
{
    SDKRefPtr<base::ISDKResource> a, b;
    ASSERT_EQ(SDKGetResource(L"file-system-temporary", L"entity", L"aio_tif", 0, 0, a.put()), kSdkOk);
    // Same name, second request: the two must not share a file, which the differing paths below
    // prove.
    ASSERT_EQ(SDKGetResource(L"file-system-temporary", L"entity", L"aio_tif", 0, 0, b.put()), kSdkOk);
    const fs::path pa = pathOf(a.get()), pb = pathOf(b.get());
    EXPECT_NE(pa, pb);
    EXPECT_EQ(pa.parent_path(), pb.parent_path());
    EXPECT_NE(pa.filename().string().find("aio_tif"), std::string::npos);

    // The folder is the process's own: only its owner may enter it.
    struct stat st {};
    ASSERT_EQ(::stat(pa.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(pa.c_str(), &st), 0);
    // Only the group and other bits are tested; the owner's bits may be anything.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(st.st_size, 0);

    SDKRefPtr<base::ISDKStream> stream;
    // Mode 2 opens for writing and mode 1, further down, for reading; 7 stands for a mode that is
    // refused.
    ASSERT_EQ(a->OpenStream(2, 0, stream.put()), kSdkOk);
    // The length is given because of the NUL inside: 3 bytes, the NUL and 7 letters make 11.
    const std::string bytes("II*\0picture", 11);
    // The count goes in as the bytes offered and comes back as the bytes written.
    std::uint64_t count = bytes.size();
    EXPECT_EQ(stream->Write(bytes.data(), &count, 0), kSdkOk);
    EXPECT_EQ(count, bytes.size());
    EXPECT_EQ(stream->Write(nullptr, nullptr, 0), kSdkWrongArgument);
    std::uint64_t some = 3;
    EXPECT_EQ(stream->Write(nullptr, &some, 0), kSdkWrongArgument);
    // The stream is let go before the file is read, so nothing can still be waiting in it.
    stream.reset();
    EXPECT_EQ(contents(pa), bytes);

    // Read back through a read stream; the info names the folder too.
    std::string read;
    ASSERT_EQ(a->OpenStream(1, 0, stream.put()), kSdkOk);
    EXPECT_EQ(stream->ReadAll(read), kSdkOk);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(stream->Write(bytes.data(), &count, 0), kSdkNotImplemented);
    stream.reset();
    EXPECT_EQ(a->OpenStream(7, 0, stream.put()), kSdkWrongArgument);

    // Another reference keeps the file; the last one removes it.
    SDKRefPtr<base::ISDKResource> kept = a;
    a.reset();
    EXPECT_TRUE(fs::exists(pa));
    kept.reset();
    EXPECT_FALSE(fs::exists(pa));
    b.reset();
    EXPECT_FALSE(fs::exists(pb));
}

TEST(TemporaryResource, NamesThatLeaveTheFolderAndOtherFaultsAreRefused)
{
    SDKRefPtr<base::ISDKResource> r;
    for (const std::wstring& name : std::vector<std::wstring>{L"../aio_tif", L"a/b", L"..", std::wstring(L"a\0b", 3), std::wstring()})
        EXPECT_EQ(SDKGetResource(L"file-system-temporary", L"entity", name, 0, 0, r.put()), kSdkWrongArgument) << NarrowString(name);
    EXPECT_EQ(SDKGetResource(L"file-system-temporary", L"other", L"aio_tif", 0, 0, r.put()), kSdkWrongArgument);
    EXPECT_EQ(SDKGetResource(L"file-system-temporary", L"entity", L"aio_tif", 0, 0, nullptr), kSdkWrongArgument);

    // A folder that cannot take the file: no resource.
    testing::TempProgramFolder scratch;
    setTemporaryResourceFolderForTesting(WidenString((scratch.path() / "missing").string()));
    EXPECT_EQ(SDKGetResource(L"file-system-temporary", L"entity", L"aio_tif", 0, 0, r.put()), kSdkCannotPerform);
    // A failed call must leave the pointer empty, not holding an earlier resource.
    EXPECT_FALSE(r);
    setTemporaryResourceFolderForTesting(WidenString(scratch.path().string()));
    ASSERT_EQ(SDKGetResource(L"file-system-temporary", L"entity", L"aio_tif", 0, 0, r.put()), kSdkOk);
    EXPECT_EQ(pathOf(r.get()).parent_path(), scratch.path());
    // r is declared before scratch and so outlives it; letting go here removes the file while its
    // folder still exists.
    r.reset();
    setTemporaryResourceFolderForTesting(L"");

    // A plain file resource is read-only.
    scratch.writeFile("plain.xml", "<a/>");
    ASSERT_EQ(SDKGetResource(L"file-system", L"entity", WidenString((scratch.path() / "plain.xml").string()), 0, 0, r.put()), kSdkOk);
    SDKRefPtr<base::ISDKStream> stream;
    EXPECT_EQ(r->OpenStream(2, 0, stream.put()), kSdkNotImplemented);
    EXPECT_EQ(pathOf(r.get()), scratch.path() / "plain.xml");
}

}  // namespace
}  // namespace orveld::sdk
