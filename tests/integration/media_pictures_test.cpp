// Thumbnails of stored images and posters of stored videos, with the real ffmpeg and with the
// stand-in where a run's arguments or failures matter.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <tuple>

#include "media/image/image_probe.hpp"
#include "support/fake_ffmpeg.hpp"
#include "support/media_samples.hpp"
#include "support/shell_fixture.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Every command here targets this workflow. Its folder only appears once a test stores a file into
// it.
constexpr const char* kWorkflow = "wf-1001";
// Every run's filter fits the output within 512 by 512 while keeping the aspect ratio. Because of
// min with iw and ih, an input is never enlarged.
const std::string kScale = "scale='min(512,iw)':'min(512,ih)':force_original_aspect_ratio=decrease";
// Every run starts with these flags; job_args checks that they are there and strips them off.
const Strings kLeading = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y"};

// Builds the argument by hand so invalid values reach the command exactly as given.
std::string picture_args(const std::string& md5, const std::string& ext) {
    return R"({"workflowId":")" + std::string(kWorkflow) + R"(","md5":")" + md5 + R"(","ext":")" +
           ext + R"("})";
}

// The error_code overload reports instead of throwing, so a folder that does not exist gives an
// empty list.
std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
    return out;
}

struct Pictures : ::testing::Test {
    test::ShellFixture f;
    test::TempDir samples;
    fs::path workflow = f.data_dir() / "canvases" / kWorkflow;
    fs::path thumbs = workflow / "thumbs";

    // Points the shell at the real ffmpeg; PicturesWithStandIn's constructor runs after this one
    // and swaps in fake's folder.
    Pictures() { f.shell.set_resource_dir(test::real_ffmpeg_resources()); }

    Answer thumbnail(const std::string& md5, const std::string& ext) {
        return f.call("ensure_image_thumbnail", picture_args(md5, ext));
    }
    Answer poster(const std::string& md5, const std::string& ext = "mp4") {
        return f.call("ensure_video_poster", picture_args(md5, ext));
    }
    // Copies the file into the workflow's media folder under its digest and the given ext, and
    // returns the digest.
    std::string stored_image(const fs::path& file, const std::string& ext) {
        return test::store_as_media(workflow, "images", file, ext);
    }
    std::string stored_video(const fs::path& file, const std::string& ext = "mp4") {
        return test::store_as_media(workflow, "videos", file, ext);
    }
};

void expect_path_answer(const Answer& a, const fs::path& path) {
    ASSERT_EQ(a.kind, Answer::Kind::Json) << a.text;
    EXPECT_EQ(a.text, json_string_literal(path.string()));
}

void expect_error(const Answer& a, const std::string& message) {
    ASSERT_EQ(a.kind, Answer::Kind::Error) << a.text;
    EXPECT_EQ(a.text, message);
}

// 2000 by 1000 fitted into the 512 box gives 512 by 256, keeping the 2:1 ratio. A JPEG source gets
// a .jpg thumbnail, and asking again with upper-case JPG returns the same path without adding a
// file.
TEST_F(Pictures, LargeJpegGetsAJpegThumbnailInTheBox) {
    const std::string md5 =
        stored_image(test::make_picture(samples / "big.jpg", 2000, 1000), "jpg");
    const fs::path target = thumbs / (md5 + ".jpg");
    expect_path_answer(thumbnail(md5, "jpg"), target);
    EXPECT_EQ(probe_image_size(target), (ImageSize{512, 256}));
    EXPECT_EQ(files_in(thumbs), std::vector<fs::path>{target});
    expect_path_answer(thumbnail(md5, "JPG"), target);
}

// Pictures no larger than 512 on either side, including exactly 512, get no thumbnail. The stored
// image's own path comes back, and thumbs is never created.
TEST_F(Pictures, ImagesThatFitTheBoxAnswerThemselves) {
    for (auto [name, w, h] :
         {std::tuple{"small.png", 400, 300}, std::tuple{"edge.jpg", 512, 512}}) {
        SCOPED_TRACE(name);
        const std::string ext = fs::path(name).extension().string().substr(1);
        const std::string md5 = stored_image(test::make_picture(samples / name, w, h), ext);
        expect_path_answer(thumbnail(md5, ext), workflow / "images" / (md5 + "." + ext));
    }
    EXPECT_FALSE(fs::exists(thumbs));
}

TEST_F(Pictures, LargerPicturesAndUnprobedFormatsGetPngThumbnails) {
    // 513 wide is one pixel past the box, so it is scaled. The GIF is scaled too and also gets a
    // .png thumbnail. Either way the longer side ends at 512.
    for (auto [name, w, h] : {std::tuple{"wide.png", 513, 10}, std::tuple{"anim.gif", 600, 400}}) {
        SCOPED_TRACE(name);
        const std::string ext = fs::path(name).extension().string().substr(1);
        const std::string md5 = stored_image(test::make_picture(samples / name, w, h), ext);
        const fs::path target = thumbs / (md5 + ".png");
        expect_path_answer(thumbnail(md5, ext), target);
        auto size = probe_image_size(target);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(std::max(size->width, size->height), 512u);
    }
}

// Both clips get a poster, including the half-second one, which is shorter than the first seek
// tried below.
TEST_F(Pictures, PosterOfAClip) {
    struct Case {
        const char* name;
        double seconds;
    } cases[] = {{"clip.mp4", 3.0}, {"short.mp4", 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string md5 = stored_video(test::make_clip(samples / c.name, c.seconds));
        const fs::path target = thumbs / (md5 + ".poster.jpg");
        expect_path_answer(poster(md5), target);
        EXPECT_EQ(probe_image_size(target), (ImageSize{160, 120}));
    }
    // Two clips give two posters and nothing else in thumbs.
    EXPECT_EQ(files_in(thumbs).size(), 2u);
}

// Undecodable bytes fail every run. The message is the poster prefix followed by non-empty error
// text, and no temporary file remains.
TEST_F(Pictures, UndecodableVideoNamesTheLastRunsError) {
    test::write_file(samples / "noise.mp4", std::string(4096, 'x'));
    const std::string md5 = stored_video(samples / "noise.mp4");
    const Answer a = poster(md5);
    ASSERT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_TRUE(a.text.starts_with("ffmpeg 抽首帧失败: ")) << a.text;
    EXPECT_GT(a.text.size(), std::string("ffmpeg 抽首帧失败: ").size());
    EXPECT_TRUE(files_in(thumbs).empty());
}

// Checks run in this order: workflow id, then md5, which must be exactly 32 hex characters, then
// ext. Each case has the fields before the failing one valid, and a 31-character md5 with a bad
// ext still reports the md5. The same table goes to both commands.
TEST_F(Pictures, ChecksComeInOrderBeforeAnyFileIsLookedAt) {
    const std::string good = std::string(32, 'a');
    struct Case {
        std::string workflow_id, md5, ext, error;
    } cases[] = {
        {"wf-1x", good, "", "非法的 workflow_id"},
        {kWorkflow, std::string(31, 'a'), "jpeg2k", "非法的 md5"},
        {kWorkflow, std::string(33, 'a'), "png", "非法的 md5"},
        {kWorkflow, std::string(31, 'a') + "g", "png", "非法的 md5"},
        {kWorkflow, good, "", "非法的扩展名"},
        {kWorkflow, good, "jpeg2k", "非法的扩展名"},
        {kWorkflow, good, "m.p4", "非法的扩展名"},
        {kWorkflow, good, "../x", "非法的扩展名"},
    };
    for (const char* command : {"ensure_image_thumbnail", "ensure_video_poster"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(command) + " " + c.md5 + " " + c.ext);
            expect_error(f.call(command, R"({"workflowId":")" + c.workflow_id + R"(","md5":")" +
                                             c.md5 + R"(","ext":")" + c.ext + R"("})"),
                         c.error);
        }
        // A missing key is reported by decoding even though the id and md5 are invalid too.
        expect_error(f.call(command, R"({"workflowId":"wf-1x","md5":"x"})"),
                     "invalid args `ext` for command `" + std::string(command) + "`: command " +
                         command + " missing required key ext");
    }
    // No validation failure created the workflow folder.
    EXPECT_FALSE(fs::exists(workflow));
}

// Pictures already in thumbs are not answered when the source is missing, so the source's
// existence is checked first. Each message names the path that was looked for; for the poster that
// path uses the default mp4.
TEST_F(Pictures, MissingSourceWinsOverAPresentPicture) {
    const std::string md5(32, 'c');
    test::write_file(thumbs / (md5 + ".png"), "old");
    test::write_file(thumbs / (md5 + ".poster.jpg"), "old");
    expect_error(thumbnail(md5, "png"),
                 "原图不存在: " + (workflow / "images" / (md5 + ".png")).string());
    expect_error(poster(md5), "视频文件不存在: " + (workflow / "videos" / (md5 + ".mp4")).string());
}

// The stand-in ffmpeg from here on.
struct PicturesWithStandIn : Pictures {
    test::FakeFfmpeg fake;
    // Runs after the base constructor, so this resource folder replaces the real ffmpeg's.
    PicturesWithStandIn() { f.shell.set_resource_dir(fake.resource_dir()); }

    // A stored file with this content and extension; its content is never decoded here.
    std::string stored(const std::string& folder, const std::string& content,
                       const std::string& ext) {
        // Always rewrites samples/src before copying, so each stored file keeps the content it was
        // given.
        test::write_file(samples / "src", content);
        return test::store_as_media(workflow, folder, samples / "src", ext);
    }
    // Returns one run's arguments without the leading flags. The index counts runs in the order
    // they happened during the test.
    Strings job_args(size_t call) const {
        Strings args = fake.calls().at(call);
        EXPECT_TRUE(std::equal(kLeading.begin(), kLeading.end(), args.begin()));
        return Strings(args.begin() + static_cast<long>(kLeading.size()), args.end());
    }
};

TEST_F(PicturesWithStandIn, ThumbnailRunArgumentsFollowTheOutputFormat) {
    // Every run writes a small file at its output path and succeeds.
    fake.behave("printf picture > \"$out\"");
    // Neither content can be sized, so both images go through a run instead of answering
    // themselves.
    const std::string big_jpeg = stored("images", "\xFF\xD8 not probed", "jpg");
    const std::string webp = stored("images", "RIFF large webp", "webp");
    expect_path_answer(thumbnail(big_jpeg, "jpg"), thumbs / (big_jpeg + ".jpg"));
    expect_path_answer(thumbnail(webp, "webp"), thumbs / (webp + ".png"));

    const fs::path source = workflow / "images" / (big_jpeg + ".jpg");
    Strings jpeg_args = job_args(0);
    // JPEG output takes 10 fixed arguments plus the output path. That path is a temporary name in
    // thumbs with two numbers before .jpg, and only the final name is answered.
    ASSERT_EQ(jpeg_args.size(), 11u);
    EXPECT_TRUE(std::regex_match(jpeg_args.back(),
                                 std::regex(".*/thumbs/" + big_jpeg + R"(\.tmp-\d+-\d+\.jpg)")))
        << jpeg_args.back();
    jpeg_args.pop_back();
    EXPECT_EQ(jpeg_args, (Strings{"-threads", "1", "-i", source.string(), "-vf", kScale,
                                  "-frames:v", "1", "-q:v", "4"}));
    // PNG output takes 9 arguments, the same list without -q:v 4, so the quality setting applies
    // only to JPEG.
    const Strings webp_args = job_args(1);
    ASSERT_EQ(webp_args.size(), 9u);
    EXPECT_TRUE(webp_args.back().ends_with(".png"));
    EXPECT_EQ(webp_args[6], "-frames:v");

    // A picture in place answers at once: no further run.
    expect_path_answer(thumbnail(big_jpeg, "JPG"), thumbs / (big_jpeg + ".jpg"));
    // Both thumbnails already exist, so the count stays at two runs.
    EXPECT_EQ(fake.calls().size(), 2u);
}

// The upper-case digest is lower-cased to find the stored file and to name the thumbnail. A jpeg
// source still gets a .jpg thumbnail.
TEST_F(PicturesWithStandIn, UpperCaseDigestFindsTheLowerCaseStoredFile) {
    fake.behave("printf picture > \"$out\"");
    const std::string md5 = stored("images", "RIFF upper", "jpeg");
    std::string upper = md5;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    expect_path_answer(thumbnail(upper, "JPEG"), thumbs / (md5 + ".jpg"));
}

TEST_F(PicturesWithStandIn, FailedRunsLeaveNoTemporaryFile) {
    // Each run writes part of its output, prints to stderr and exits 1. The message is that stderr
    // verbatim behind each command's prefix.
    fake.behave("printf half > \"$out\"; printf 'boom\\n' >&2; exit 1");
    const std::string image = stored("images", "RIFF x", "png");
    const std::string video = stored("videos", "video", "mp4");
    expect_error(thumbnail(image, "png"), "ffmpeg 生成缩略图失败: boom\n");
    expect_error(poster(video), "ffmpeg 抽首帧失败: boom\n");
    // One run for the thumbnail and two for the poster: a failed run at one second is followed by
    // one at the start.
    EXPECT_EQ(fake.calls().size(), 3u);
    EXPECT_TRUE(files_in(thumbs).empty());
}

TEST_F(PicturesWithStandIn, PosterTriesOneSecondThenTheStart) {
    // The first run ends well but writes nothing, as ffmpeg does past a clip's end.
    fake.behave("[ \"$9\" = 0.000 ] && printf poster > \"$out\"; exit 0");
    const std::string md5 = stored("videos", "short clip", "mov");
    const fs::path target = thumbs / (md5 + ".poster.jpg");
    // The ext given as MOV finds the source stored as .mov.
    expect_path_answer(poster(md5, "MOV"), target);
    EXPECT_EQ(test::read_file(target), "poster");

    const fs::path source = workflow / "videos" / (md5 + ".mov");
    for (size_t call = 0; call < 2; ++call) {
        Strings args = job_args(call);
        ASSERT_EQ(args.size(), 13u);
        EXPECT_TRUE(std::regex_match(
            args.back(), std::regex(".*/thumbs/" + md5 + R"(\.poster\.tmp-\d+-\d+\.jpg)")));
        args.pop_back();
        EXPECT_EQ(args, (Strings{"-threads", "1", "-ss", call == 0 ? "1.000" : "0.000", "-i",
                                 source.string(), "-vf", kScale, "-frames:v", "1", "-q:v", "4"}));
    }
    // Both attempts write to the same temporary name.
    EXPECT_EQ(job_args(0).back(), job_args(1).back());
    EXPECT_EQ(files_in(thumbs), std::vector<fs::path>{target});
}

// The run succeeds, but placing the picture onto a folder fails with the OS error. The folder
// stays and the temporary file is gone, leaving one entry.
TEST_F(PicturesWithStandIn, FolderAtThePictureNameIsAPlacementFailure) {
    fake.behave("printf poster > \"$out\"");
    const std::string md5 = stored("videos", "v", "mp4");
    fs::create_directories(thumbs / (md5 + ".poster.jpg"));
    expect_error(poster(md5), "海报落盘失败: Is a directory (os error 21)");
    EXPECT_EQ(files_in(thumbs).size(), 1u);
}

TEST_F(PicturesWithStandIn, PicturesAreMadeBehindOtherWork) {
    // Each run writes its niceness (field 19 of its stat line) as the picture.
    fake.behave("cut -d' ' -f19 /proc/$$/stat > \"$out\"");
    const std::string image = stored("images", "RIFF nice", "webp");
    const std::string video = stored("videos", "nice clip", "mp4");
    const fs::path thumbnail_path = thumbs / (image + ".png");
    const fs::path poster_path = thumbs / (video + ".poster.jpg");
    expect_path_answer(thumbnail(image, "webp"), thumbnail_path);
    expect_path_answer(poster(video), poster_path);
    // Runs are expected at niceness 10, or at the test's own niceness if that is higher, since an
    // unprivileged child cannot be made less nice than its parent.
    const std::string expected = std::to_string(std::max(::getpriority(PRIO_PROCESS, 0), 10)) + "\n";
    EXPECT_EQ(test::read_file(thumbnail_path), expected);
    EXPECT_EQ(test::read_file(poster_path), expected);
}

// With an empty resource folder, the runner's message names the ffmpeg path it expected. The
// thumbnail passes that message through as is, while the poster puts its own prefix in front.
TEST_F(PicturesWithStandIn, WithoutFfmpegTheRunnersMessageReachesThePage) {
    test::TempDir empty;
    f.shell.set_resource_dir(empty.path());
    const std::string missing = "内置 ffmpeg 缺失(安装包不完整,或被杀毒软件隔离):" +
                                (empty.path() / "ffmpeg/ffmpeg").string() +
                                "。发布版不会退回 PATH —— 请重装,或用 tools/ffmpeg-check.mjs 查。";
    expect_error(thumbnail(stored("images", "RIFF y", "png"), "png"), missing);
    expect_error(poster(stored("videos", "v", "mp4")), "ffmpeg 抽首帧失败: " + missing);
}

}  // namespace
}  // namespace parvel
