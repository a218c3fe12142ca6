// Imaging benchmark: each operation of the imaging library on a 6000 x 4000
// picture against OpenCV's nearest equivalent, both on all cores, best of N
// runs, in one table. OpenCV is only the yardstick; the product never links it.
//
//   bench_imaging [runs]      (default 5)

#include "imaging/imaging.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace mv::imaging;
using mv::Bitmap;

namespace {

constexpr int W = 6000, H = 4000;

double bestMs(int runs, const std::function<void()> &f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

// A photo-like picture: smooth gradients, a few hard edges, mild noise.
Bitmap testPicture()
{
    Bitmap b(W, H);
    std::mt19937 gen(1);
    std::normal_distribution<float> noise(0.f, 6.f);
    for (int y = 0; y < H; ++y) {
        uint8_t *p = b.row(y);
        for (int x = 0; x < W; ++x, p += 3) {
            const bool inBox = (x / 500 + y / 400) % 3 == 0;
            const float base[3] = {float(x) * 255 / W, float(y) * 255 / H, inBox ? 200.f : 60.f};
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::clamp(base[c] + noise(gen), 0.f, 255.f));
        }
    }
    return b;
}

cv::Mat matOf(Bitmap &b) { return cv::Mat(b.height(), b.width(), CV_8UC3, b.row(0), size_t(b.stride())); }

// Ours and the anchor in alternation, best of each: other work on the machine
// then slows both alike.
std::pair<double, double> bestPair(int runs, const std::function<void()> &ours, const std::function<void()> &anchor)
{
    double a = 1e300, b = 1e300;
    for (int i = 0; i < runs; ++i) {
        a = std::min(a, bestMs(1, ours));
        b = std::min(b, bestMs(1, anchor));
    }
    return {a, b};
}

struct Row {
    std::string name;
    double ours, anchor, goal;
    std::string anchorName;
};

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    setThreadCount(cores);
    cv::setNumThreads(cores);
    std::printf("Picture %d x %d, %d threads (ours and OpenCV %s), best of %d runs\n\n", W, H, cores, CV_VERSION, runs);

    Bitmap src = testPicture();
    Bitmap dst(W, H);
    cv::Mat msrc = matOf(src);
    cv::Mat mdst(H, W, CV_8UC3);
    std::vector<Row> rows;

    // ApplyToneTable, all channels, vs cv::LUT.
    {
        const ToneTable t = ContrastTable(40);
        cv::Mat lut(1, 256, CV_8U, const_cast<uint8_t *>(t.data()));
        const auto [ours, cv] = bestPair(runs, [&] { ApplyToneTable(dst, src, t, AllChannels); },
        [&] { cv::LUT(msrc, lut, mdst); });
        rows.push_back({"ApplyToneTable (all channels)", ours, cv, 0.6, "cv::LUT"});
    }
    // AdjustSaturation vs the same formula as one OpenCV colour transform
    // (v' = a v + (1 - a) (R + G + B) / 3 with a = k / 255, saturated).
    {
        const int s = 40;
        const float a = float(2 * s + 255) / 255.f, b = (1.f - a) / 3.f;
        const cv::Matx33f m(a + b, b, b, b, a + b, b, b, b, a + b);
        const auto [ours, cv] = bestPair(runs, [&] { AdjustSaturation(dst, src, s); },
        [&] { cv::transform(msrc, mdst, m); });
        rows.push_back({"AdjustSaturation", ours, cv, 1.0, "cv::transform 3x3"});
    }
    // SharpenBlur with sharpening vs filter2D 3 x 3 plus the threshold step in OpenCV.
    {
        const SharpenKernel k = SharpenKernelFor(7);
        cv::Mat kern = (cv::Mat_<float>(3, 3) << k.corner, k.edge, k.corner, k.edge, k.centre, k.edge, k.corner,
                        k.edge, k.corner) / 100.f;
        cv::Mat blur, ad, mask, sharp;
        const auto [ours, cv] = bestPair(runs, [&] { SharpenBlur(dst, src, true, 2, 3, 7); },
        [&] {
            cv::filter2D(msrc, blur, -1, kern, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            cv::absdiff(msrc, blur, ad);                           // |d|
            cv::compare(ad, 3, mask, cv::CMP_GE);                  // |d| >= threshold, per channel
            cv::addWeighted(msrc, 3.0, blur, -2.0, 0.0, sharp);    // src + 2 (src - blur), saturated
            cv::bitwise_and(sharp, mask, sharp);                   // choose per channel:
            cv::bitwise_not(mask, mask);                           //   sharpened where |d| >= t,
            cv::bitwise_and(msrc, mask, mdst);                     //   the source elsewhere
            cv::bitwise_or(mdst, sharp, mdst);
        });
        rows.push_back({"SharpenBlur (sharpen)", ours, cv, 0.7, "filter2D 3x3 + threshold"});
    }
    // RotateQuarter vs cv::rotate.
    {
        Bitmap work = src;
        cv::Mat rot;
        const auto [ours, cv] = bestPair(runs, [&] { RotateQuarter(work, true); },
        [&] { cv::rotate(msrc, rot, cv::ROTATE_90_CLOCKWISE); });
        rows.push_back({"RotateQuarter", ours, cv, 0.8, "cv::rotate"});
    }
    // RotateByAngle vs warpAffine with nearest neighbour.
    {
        const double angle = double(float(0.0523));
        const double deg = angle * 180.0 / M_PI;
        const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(W / 2), float(H / 2)), deg, 1.0);
        const auto [ours, cv] = bestPair(runs, [&] { RotateByAngle(dst, src, angle); },
        [&] {
            cv::warpAffine(msrc, mdst, m, msrc.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar());
        });
        rows.push_back({"RotateByAngle", ours, cv, 1.0, "cv::warpAffine nearest"});
        // The formula itself, for scale: one row band of the plain version.
        const int band = 200;
        double formula = bestMs(1, [&] {
            for (int y = 0; y < band; ++y)
                for (int x = 0; x < W; ++x) {
                    int sx, sy;
                    volatile bool in = RotateSourcePixel(x, y, W, H, angle, sx, sy);
                    (void)in;
                }
        });
        std::printf("(plain per-pixel formula, one thread, extrapolated: %.0f ms)\n", formula * H / band);
    }
    // Noise: CalculateNoiseParameters + ReduceNoise vs Sobel edge map + filter2D 5 x 5.
    {
        EdgeMap map;
        EdgeHistogram hist;
        NoiseThresholds thr;
        cv::Mat gx, gy, fx, fy, mag, smooth;
        cv::Mat k5(5, 5, CV_32F, cv::Scalar(1.f / 25));
        const auto [ours, cv] = bestPair(runs, [&] {
            CalculateNoiseParameters(src, map, hist, thr);
            ReduceNoise(dst, src, map, 3, thr[5], 0, 0, W - 1, H - 1);
        }, [&] {
            cv::Sobel(msrc, gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::Sobel(msrc, gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
            gx.convertTo(fx, CV_32F);
            gy.convertTo(fy, CV_32F);
            cv::magnitude(fx.reshape(1), fy.reshape(1), mag);
            cv::filter2D(msrc, smooth, -1, k5, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        });
        rows.push_back({"Noise: parameters + ReduceNoise", ours, cv, 1.0, "Sobel edge map + filter2D 5x5"});
    }

    std::printf("\n%-34s %10s %10s %7s %6s  %s\n", "operation", "ours ms", "anchor ms", "ratio", "goal", "anchor");
    bool allMet = true;
    for (const Row &r : rows) {
        const double ratio = r.ours / r.anchor;
        const bool met = ratio <= r.goal;
        allMet = allMet && met;
        std::printf("%-34s %10.1f %10.1f %7.2f %5.1fx  %s%s\n", r.name.c_str(), r.ours, r.anchor, ratio, r.goal,
                    r.anchorName.c_str(), met ? "" : "  (goal missed)");
    }
    std::printf("\n%s\n", allMet ? "All goals met." : "Some goals missed.");
    return 0;
}
