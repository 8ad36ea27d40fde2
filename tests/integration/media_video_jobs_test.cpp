// Frames, audio tracks and trimmed segments cut from a clip: with the real ffmpeg for what gets
// stored, with the stand-in for the arguments and for ffmpeg's failures.
#include <gtest/gtest.h>

#include <regex>

#include "media/image/image_probe.hpp"
#include "support/fake_ffmpeg.hpp"
#include "support/media_samples.hpp"
#include "support/shell_fixture.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Runs extract_video_frame, extract_video_audio and trim_video_segment through the fixture shell.
// VideoJobs points the shell at the real ffmpeg resources and checks stored files by probing them.
// VideoJobsWithStandIn and one VideoJobs test switch to a scripted fake ffmpeg: its recorded calls
// expose the exact argument lists, and its scripted exits show how failures are reported. Every
// recorded call starts with the flags held here. TMPDIR is redirected to a fixture folder, so
// tests can check that the trim leaves no temporary folder behind.
const Strings kLeading = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y"};

// JSON-escapes a path or name, so spaces and quotes survive inside the hand-built argument text.
std::string quoted(const std::string& text) {
    return json_string_literal(text);
}

// time goes in unquoted, so callers pass JSON number text.
std::string frame_args(const std::string& video, const std::string& time,
                       const std::string& name = "") {
    return R"({"workflowId":"wf-42","videoPath":)" + quoted(video) + R"(,"time":)" + time +
           R"(,"name":)" + quoted(name) + "}";
}
std::string audio_args(const std::string& video, const std::string& name = "") {
    return R"({"workflowId":"wf-42","videoPath":)" + quoted(video) + R"(,"name":)" + quoted(name) +
           "}";
}
// start and end are inserted verbatim, so tests can send forms such as -0.5 or 1e0.
std::string trim_args(const std::string& video, const std::string& start, const std::string& end,
                      const std::string& name = "") {
    return R"({"workflowId":"wf-42","videoPath":)" + quoted(video) + R"(,"start":)" + start +
           R"(,"end":)" + end + R"(,"name":)" + quoted(name) + "}";
}

// On an error answer, records the failure with its text and returns an empty object instead of
// parsing it.
Json saved(const Answer& a) {
    EXPECT_EQ(a.kind, Answer::Kind::Json) << a.text;
    return a.kind == Answer::Kind::Json ? Json::parse(a.text) : Json::object();
}

// A non-error answer ends this helper before the text check, so a JSON result is never compared as
// a message.
void expect_error(const Answer& a, const std::string& message) {
    ASSERT_EQ(a.kind, Answer::Kind::Error) << a.text;
    EXPECT_EQ(a.text, message);
}

// The probe holds the container duration as text, hence the parse to a double.
double duration_of(const Json& probe) {
    return std::stod(probe["format"]["duration"].get<std::string>());
}

struct VideoJobs : ::testing::Test {
    test::ShellFixture f;
    test::TempDir samples;
    test::FakeFfmpeg fake;  // used by the tests that need the stand-in
    test::TempDir temp_root;
    // The trim's private folder goes here, so a test can see that none is left.
    test::ScopedEnv tmpdir{"TMPDIR", temp_root.path().string()};
    // The folder for wf-42, the id every argument builder uses.
    fs::path workflow = f.data_dir() / "canvases" / "wf-42";

    // Real ffmpeg by default. Tests that use the fake point the resource dir elsewhere afterwards.
    VideoJobs() {
        f.shell.set_resource_dir(test::real_ffmpeg_resources());
        fs::create_directories(workflow);  // as the project's creation made it
    }

    bool temp_root_empty() const { return fs::is_empty(temp_root.path()); }
};

TEST_F(VideoJobs, CutsAFrameTheAudioAndASegmentFromAClip) {
    // A 3-second clip: the frame at 1.5 s becomes a 160x120 png named generated.png, stored by md5
    // under images.
    const fs::path clip = test::make_clip(samples / "clip.mp4", 3.0);

    const Json frame = saved(f.call("extract_video_frame", frame_args(clip, "1.5")));
    EXPECT_EQ(frame["ext"], "png");
    EXPECT_EQ(frame["name"], "generated.png");
    EXPECT_EQ(frame["path"],
              (workflow / "images" / (frame["md5"].get<std::string>() + ".png")).string());
    EXPECT_EQ(probe_image_size(frame["path"].get<std::string>()), (ImageSize{160, 120}));

    const Json audio = saved(f.call("extract_video_audio", audio_args(clip, "Track")));
    EXPECT_EQ(audio["ext"], "m4a");
    EXPECT_EQ(audio["name"], "Track.m4a");
    const Json audio_probe = test::probe_media(audio["path"].get<std::string>());
    ASSERT_EQ(audio_probe["streams"].size(), 1u);
    EXPECT_EQ(audio_probe["streams"][0]["codec_name"], "aac");
    EXPECT_NEAR(duration_of(audio_probe), 3.0, 0.1);

    const Json segment = saved(f.call("trim_video_segment", trim_args(clip, "0.5", "2.0")));
    EXPECT_EQ(segment["ext"], "mp4");
    // With no name given, the segment takes the source file's name clip.mp4, while an unnamed
    // frame gets generated.png.
    EXPECT_EQ(segment["name"], "clip.mp4");
    EXPECT_EQ(segment["size"], fs::file_size(segment["path"].get<std::string>()));
    const Json segment_probe = test::probe_media(segment["path"].get<std::string>());
    EXPECT_NEAR(duration_of(segment_probe), 1.5, 0.1);
    EXPECT_EQ(segment_probe["streams"].size(), 2u);  // video and the optional audio
    EXPECT_TRUE(temp_root_empty());
}

TEST_F(VideoJobs, AVideoWithoutSoundHasNoTrackToExtract) {
    // A video-only file built from ffmpeg's test source, so there is no audio stream to extract.
    const fs::path silent = samples / "silent.mp4";
    test::make_with_ffmpeg({"-f", "lavfi", "-i", "testsrc2=d=1:s=160x120:r=25", "-c:v", "libx264",
                            "-preset", "ultrafast", "-pix_fmt", "yuv420p", silent.string()});
    expect_error(f.call("extract_video_audio", audio_args(silent)), "ffmpeg 抽音轨失败: 视频没有音轨");
    // A failed extraction does not even create the audio folder.
    EXPECT_FALSE(fs::exists(workflow / "audio"));
}

TEST_F(VideoJobs, MissingVideo) {
    const std::string missing = (samples / "gone.mp4").string();
    expect_error(f.call("extract_video_frame", frame_args(missing, "1")),
                 "视频文件不存在: " + missing);
    expect_error(f.call("extract_video_audio", audio_args(missing)), "视频文件不存在: " + missing);
    // The trim has no such check: ffmpeg reports it.
    const Answer trim = f.call("trim_video_segment", trim_args(missing, "0", "1"));
    ASSERT_EQ(trim.kind, Answer::Kind::Error);
    EXPECT_TRUE(trim.text.starts_with("ffmpeg 裁剪失败: ")) << trim.text;
    EXPECT_NE(trim.text.find("gone.mp4"), std::string::npos) << trim.text;
    EXPECT_TRUE(temp_root_empty());
    EXPECT_TRUE(fs::is_empty(workflow));
}

// Missing keys and wrong types are reported before the id check. Each command then rejects wf-4a2
// even when all its keys are present.
TEST_F(VideoJobs, ArgumentsAndIdComeFirst) {
    expect_error(
        f.call("extract_video_frame", R"({"workflowId":"wf-42","videoPath":"/x","time":1})"),
        "invalid args `name` for command `extract_video_frame`: command extract_video_frame "
        "missing required key name");
    expect_error(
        f.call("trim_video_segment", R"({"workflowId":"wf-42","videoPath":"/x","start":"0"})"),
        "invalid args `start` for command `trim_video_segment`: invalid type: string \"0\", "
        "expected f64");
    const std::string bad_id =
        R"({"workflowId":"wf-4a2","videoPath":"/x","time":1,"start":1,"end":1,"name":""})";
    for (const char* command :
         {"extract_video_frame", "extract_video_audio", "trim_video_segment"}) {
        expect_error(f.call(command, bad_id), "非法的 workflow_id");
    }
}

TEST_F(VideoJobs, SegmentsShorterThanAFifthOfASecondAreRefused) {
    struct Case {
        const char* start;
        const char* end;
        const char* message;  // null: accepted
    } cases[] = {
        {"1", "1", "裁剪区间非法: start=1, end=1"},
        {"2", "1", "裁剪区间非法: start=2, end=1"},
        {"0.1", "0.3", "裁剪区间非法: start=0.1, end=0.3"},
        {"-0.5", "-0.4", "裁剪区间非法: start=-0.5, end=-0.4"},
        {"0", "0.2", nullptr},
        {"-1", "1e0", nullptr},
    };
    // The fake writes to $out, so the accepted cases succeed.
    fake.behave("printf segment > \"$out\"");
    f.shell.set_resource_dir(fake.resource_dir());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end);
        const Answer a = f.call("trim_video_segment", trim_args("/any", c.start, c.end));
        if (c.message) {
            expect_error(a, c.message);
        } else {
            EXPECT_EQ(a.kind, Answer::Kind::Json) << a.text;
        }
    }
    // Only the two accepted cases start ffmpeg, so refused ranges never reach it.
    EXPECT_EQ(fake.calls().size(), 2u);
}

// Runs every job on the fake ffmpeg against a file whose content is never read as video; the
// spaces in its path check that it reaches ffmpeg as one argument.
struct VideoJobsWithStandIn : VideoJobs {
    std::string video = (samples / "in a folder" / "my clip.mov").string();

    VideoJobsWithStandIn() {
        f.shell.set_resource_dir(fake.resource_dir());
        test::write_file(video, "any");
    }
    // Returns the recorded argument list at the given index without the leading flags, after
    // checking that they come first.
    Strings job_args(size_t call) const {
        Strings args = fake.calls().at(call);
        EXPECT_TRUE(std::equal(kLeading.begin(), kLeading.end(), args.begin()));
        return Strings(args.begin() + static_cast<long>(kLeading.size()), args.end());
    }
};

// Times are written with three decimals: 1.5 becomes 1.500, and -1 is passed on as -1.000.
TEST_F(VideoJobsWithStandIn, HandsFfmpegTheJobsArguments) {
    fake.behave("printf data");
    saved(f.call("extract_video_frame", frame_args(video, "1.5")));
    saved(f.call("extract_video_frame", frame_args(video, "0")));
    saved(f.call("extract_video_frame", frame_args(video, "-1")));
    saved(f.call("extract_video_audio", audio_args(video)));
    EXPECT_EQ(job_args(0), (Strings{"-ss", "1.500", "-i", video, "-frames:v", "1", "-f",
                                    "image2pipe", "-c:v", "png", "-"}));
    EXPECT_EQ(job_args(1)[1], "0.000");
    EXPECT_EQ(job_args(2)[1], "-1.000");
    EXPECT_EQ(job_args(3), (Strings{"-i", video, "-vn", "-c:a", "aac", "-movflags",
                                    "+frag_keyframe+empty_moov", "-f", "ipod", "-"}));

    fake.behave("printf segment > \"$out\"");
    saved(f.call("trim_video_segment", trim_args(video, "1.25", "3.5")));
    // Sixteen arguments: fifteen fixed ones plus the temp output path last. The duration 2.250 is
    // the end 3.5 minus the start 1.25.
    Strings trim = job_args(4);
    ASSERT_EQ(trim.size(), 16u);
    const std::string temp = trim.back();
    trim.pop_back();
    EXPECT_EQ(trim, (Strings{"-ss", "1.250", "-i", video, "-t", "2.250", "-c:v", "libx264", "-c:a",
                             "aac", "-map", "0:v:0", "-map", "0:a:?", "-y"}));
    const fs::path temp_path(temp);
    EXPECT_TRUE(
        std::regex_match(temp_path.filename().string(), std::regex(R"(parvel2-trim-\d+-\d+\.mp4)")))
        << temp;
    // The temp file sits in a folder directly inside TMPDIR, and that folder is gone once the job
    // returns.
    EXPECT_EQ(temp_path.parent_path().parent_path(), temp_root.path());
    EXPECT_TRUE(temp_root_empty());
}

TEST_F(VideoJobsWithStandIn, FolderPassesTheExistenceCheck) {
    // A directory passes the existence check, so only ffmpeg's stderr reports the problem.
    fake.behave("printf 'Is a directory\\n' >&2; exit 1");
    expect_error(f.call("extract_video_audio", audio_args(samples.path())),
                 "ffmpeg 抽音轨失败: Is a directory\n");
}

// Each behaviour runs against all three jobs. Stderr is quoted as is, and no stderr gives a fixed
// note. Blank stderr is kept, an invalid byte becomes U+FFFD, and empty output is refused. A trim
// whose output file was never created fails when the file is read.
TEST_F(VideoJobsWithStandIn, QuotesFfmpegsFailures) {
    struct Case {
        const char* behaviour;
        std::string frame, audio, trim;
    } cases[] = {
        {"printf 'bad input\\n' >&2; exit 1", "ffmpeg 抽帧失败(时间 1.500s): bad input\n",
         "ffmpeg 抽音轨失败: bad input\n", "ffmpeg 裁剪失败: bad input\n"},
        {"exit 69", "ffmpeg 抽帧失败(时间 1.500s): 无 stderr 输出",
         "ffmpeg 抽音轨失败: 无 stderr 输出", "ffmpeg 裁剪失败: 无 stderr 输出"},
        {"printf ' ' >&2; exit 1",
         "ffmpeg 抽帧失败(时间 1.500s):  ", "ffmpeg 抽音轨失败:  ", "ffmpeg 裁剪失败:  "},
        {"printf '\\377\\n' >&2; exit 1", "ffmpeg 抽帧失败(时间 1.500s): \uFFFD\n",
         "ffmpeg 抽音轨失败: \uFFFD\n", "ffmpeg 裁剪失败: \uFFFD\n"},
        // Ends well but gives nothing: refused rather than stored empty.
        {"[ \"$out\" = - ] || : > \"$out\"; exit 0", "ffmpeg 未输出任何帧数据",
         "ffmpeg 未输出任何音频数据", "ffmpeg 未输出任何视频数据"},
        {"exit 0", "ffmpeg 未输出任何帧数据", "ffmpeg 未输出任何音频数据",
         "读取裁剪结果失败: No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        fake.behave(c.behaviour);
        expect_error(f.call("extract_video_frame", frame_args(video, "1.5")), c.frame);
        expect_error(f.call("extract_video_audio", audio_args(video)), c.audio);
        expect_error(f.call("trim_video_segment", trim_args(video, "0", "1")), c.trim);
    }
    EXPECT_TRUE(temp_root_empty());
    EXPECT_TRUE(fs::is_empty(workflow));
}

TEST_F(VideoJobsWithStandIn, RunnerMessagesPassUnchanged) {
    // With no ffmpeg in the resource dir, the runner's own message reaches the caller unchanged,
    // and the trim gets the same text.
    f.shell.set_resource_dir(samples / "no-resources");
    const Answer a = f.call("extract_video_frame", frame_args(video, "1"));
    ASSERT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_TRUE(a.text.starts_with("内置 ffmpeg 缺失(")) << a.text;
    expect_error(f.call("trim_video_segment", trim_args(video, "0", "1")), a.text);
    EXPECT_TRUE(temp_root_empty());
}

}  // namespace
}  // namespace parvel
