// promoframes: writes the frames of a promotion clip as SVG files, for the asset build to
// encode. A clip is an SVG template whose numbers may be {{tokens}}, and a motion file that
// gives each token a looping curve over the clip's length:
//
//   {"seconds": 4, "fps": 30,
//    "tracks": {"hopY": {"shape": "bounce", "base": 180, "amplitude": -60, "cycles": 4}}}
//
// A track's value at time t is base + amplitude * shape(cycles * t / seconds + phase), where
// shape is "sine" (sin 2πx), "cosine", "ramp" (the fraction of x, 0 up to 1), "bounce"
// (|sin πx|) or "triangle" (0 up to 1 and back). Whole cycles make every clip loop seamlessly.
//
//   promoframes MOTION.json TEMPLATE.svg OUT_DIR   writes OUT_DIR/frame_0000.svg and on
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

struct Track {
    std::string shape = "sine";
    double base = 0;
    double amplitude = 1;
    double cycles = 1;
    double phase = 0;

    double at(double fraction) const {
        double x = cycles * fraction + phase;
        double f = x - std::floor(x);
        if (shape == "sine") return base + amplitude * std::sin(2 * std::numbers::pi * x);
        if (shape == "cosine") return base + amplitude * std::cos(2 * std::numbers::pi * x);
        if (shape == "ramp") return base + amplitude * f;
        if (shape == "bounce") return base + amplitude * std::fabs(std::sin(std::numbers::pi * x));
        if (shape == "triangle") return base + amplitude * (f < 0.5 ? 2 * f : 2 - 2 * f);
        throw std::runtime_error("unknown shape \"" + shape + "\"");
    }
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string frameOf(const std::string& svg, const std::map<std::string, Track>& tracks, double fraction) {
    std::string out;
    size_t at = 0;
    while (true) {
        size_t open = svg.find("{{", at);
        if (open == std::string::npos) break;
        size_t close = svg.find("}}", open);
        if (close == std::string::npos) throw std::runtime_error("a {{ without its }}");
        std::string name = svg.substr(open + 2, close - open - 2);
        auto track = tracks.find(name);
        if (track == tracks.end()) throw std::runtime_error("no track for {{" + name + "}}");
        out.append(svg, at, open - at);
        out += number(track->second.at(fraction));
        at = close + 2;
    }
    out.append(svg, at, std::string::npos);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: promoframes MOTION.json TEMPLATE.svg OUT_DIR\n";
        return 2;
    }
    try {
        nlohmann::json motion = nlohmann::json::parse(readFile(argv[1]));
        double seconds = motion.at("seconds").get<double>();
        int fps = motion.at("fps").get<int>();
        if (seconds <= 0 || seconds > 30 || fps <= 0 || fps > 60)
            throw std::runtime_error("seconds must be in (0, 30] and fps in 1..60");
        std::map<std::string, Track> tracks;
        for (const auto& [name, curve] : motion.at("tracks").items()) {
            Track track;
            track.shape = curve.value("shape", track.shape);
            track.base = curve.value("base", track.base);
            track.amplitude = curve.value("amplitude", track.amplitude);
            track.cycles = curve.value("cycles", track.cycles);
            track.phase = curve.value("phase", track.phase);
            track.at(0); // names an unknown shape now rather than at the first token
            tracks.emplace(name, track);
        }
        std::string svg = readFile(argv[2]);
        std::filesystem::path outDir = argv[3];
        std::filesystem::create_directories(outDir);
        int frames = static_cast<int>(std::lround(seconds * fps));
        for (int i = 0; i < frames; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%04d.svg", i);
            std::ofstream out(outDir / name, std::ios::binary);
            out << frameOf(svg, tracks, static_cast<double>(i) / frames);
            if (!out) throw std::runtime_error("cannot write " + (outDir / name).string());
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "promoframes: " << argv[2] << ": " << e.what() << "\n";
        return 1;
    }
}
