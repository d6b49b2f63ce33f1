// Calls into every library of the browser build's prefix once, with a known answer each,
// so a library that built but does not work fails here rather than in the game.
// Built and run in node by scripts/web-deps-smoke.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <ogg/ogg.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <sqlite3.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>
#include <zip.h>
#include <zlib.h>

#include <tweeny/easing.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <lua.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Takes two digits a step, so "0a1" gives the one byte 0x0a and the odd last digit is dropped.
// Testing hex[i] before hex[i + 1] keeps the loop from reading past the terminator.
Bytes FromHex(const char* hex) {
    Bytes out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        unsigned value = 0;
        // The width of 2 stops sscanf from swallowing the rest of the string as one number. A pair
        // that does not parse leaves the zero set above.
        std::sscanf(hex + i, "%2x", &value);
        out.push_back(static_cast<unsigned char>(value));
    }
    return out;
}

// Writes lower-case digits, so the expected strings it is compared with must be lower case too.
std::string ToHex(const unsigned char* data, size_t size) {
    std::string out;
    // Two digits and the terminator that snprintf adds.
    char pair[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", data[i]);
        out += pair;
    }
    return out;
}

// Each check returns an empty string when it passes, else what went wrong.
using Check = std::function<std::string()>;

// Set by a destructor that a Lua error must unwind through.
bool g_guard_destroyed = false;

struct Guard {
    ~Guard() { g_guard_destroyed = true; }
};

// luaL_error does not return: the guard is destroyed only if the error unwinds the C++ stack as an
// exception does. A plain longjmp out of here would leave g_guard_destroyed false, which CheckLua
// reports.
int RaiseThroughGuard(lua_State* L) {
    Guard guard;
    return luaL_error(L, "raised from C++");
}

std::string CheckLua() {
    lua_State* L = luaL_newstate();
    if (!L)
        return "luaL_newstate failed";
    luaL_openlibs(L);
    // The first pcall tests an error raised in Lua: its text is exactly 'boom', since error adds
    // no position when its caller is a C function. The second crosses RaiseThroughGuard; its
    // message is searched for, with each plus escaped because find takes a pattern.
    const char* chunk =
        "local ok, err = pcall(error, 'boom')\n"
        "assert(not ok and err == 'boom')\n"
        "local ok2, err2 = pcall(raise)\n"
        "assert(not ok2 and err2:find('raised from C%+%+'))\n"
        "return 6 * 7, _VERSION";
    lua_register(L, "raise", RaiseThroughGuard);
    std::string result;
    // Non-zero covers both a chunk that does not compile and one that fails an assert; the message
    // is then on top of the stack. On success the two returned values are there, 42 at -2 and the
    // version at -1.
    if (luaL_dostring(L, chunk) != 0) {
        result = std::string("chunk failed: ") + lua_tostring(L, -1);
    } else if (lua_tonumber(L, -2) != 42 || std::strcmp(lua_tostring(L, -1), "Lua 5.1") != 0) {
        result = "chunk returned the wrong values";
    } else if (!g_guard_destroyed) {
        result = "lua_error did not run the C++ destructor it unwound through";
    }
    // Closing frees the strings Lua owns, so the message had to be copied into result before this.
    lua_close(L);
    return result;
}

std::string CheckZlib() {
    std::string text(2000, 'a');
    text += "the end";
    // The size goes in as the room available and comes back as the length written. compressBound
    // gives the worst case, so compress cannot run out of room.
    uLongf packed_size = compressBound(text.size());
    Bytes packed(packed_size);
    if (compress(packed.data(), &packed_size,
                 reinterpret_cast<const Bytes::value_type*>(text.data()), text.size()) != Z_OK)
        return "compress failed";
    // The text is 2000 + 7 = 2007 letters, so the packed form must stay below 200 bytes.
    if (packed_size >= text.size() / 10)
        return "compress did not shrink a run of one letter";
    // Sized to the whole text: if fewer bytes come back, the zeros left at the end make the
    // comparison fail.
    std::string back(text.size(), '\0');
    uLongf back_size = back.size();
    if (uncompress(reinterpret_cast<Bytef*>(back.data()), &back_size, packed.data(), packed_size) !=
            Z_OK ||
        back != text)
        return "uncompress did not give the text back";
    return {};
}

std::string CheckSqlite() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        return "sqlite3_open failed";
    std::string result;
    sqlite3_stmt* stmt = nullptr;
    const char* setup =
        "CREATE TABLE kv(k TEXT PRIMARY KEY, v INTEGER);"
        "INSERT INTO kv VALUES('a', 1), ('b', 2), ('c', 39);";
    // The strict k > 'a' in the query below leaves out the first row, so the sum is 2 + 39 = 41.
    // All three rows would give 42, and an unbound parameter would match none.
    if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        result = sqlite3_errmsg(db);
    } else if (sqlite3_prepare_v2(db, "SELECT sum(v) FROM kv WHERE k > ?", -1, &stmt, nullptr) !=
               SQLITE_OK) {
        result = sqlite3_errmsg(db);
    } else {
        // SQLITE_STATIC makes SQLite use the text without copying it, which a literal allows as it
        // outlives the statement.
        sqlite3_bind_text(stmt, 1, "a", -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_ROW || sqlite3_column_int(stmt, 0) != 41)
            result = "wrong sum";
    }
    // The statement goes before its database, because sqlite3_close refuses while one is still
    // open. Finalizing the null left by a failed set-up does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // sqlite3_threadsafe tells how the library was compiled; zero means without its mutexes. It is
    // looked at only when the sum was right, so an earlier error keeps its text.
    if (result.empty() && sqlite3_threadsafe() != 0)
        result = "built with threads";
    return result;
}

// Writes an archive into a memory source, then reads it back from a second one.
std::string CheckZip() {
    const std::string content = "hello from a zip in memory, hello again, hello";
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!sink)
        return "zip_source_buffer_create failed";
    // The archive takes over one reference to the sink and drops it in zip_close. This second one
    // keeps the written bytes readable afterwards, until zip_source_free below.
    zip_source_keep(sink);
    zip_t* writer = zip_open_from_source(sink, ZIP_TRUNCATE, &error);
    if (!writer)
        return "zip_open_from_source for writing failed";
    // The last argument 0 leaves the memory with the caller. The data is read only when the
    // archive is closed, so content must live until then.
    zip_source_t* file = zip_source_buffer(writer, content.data(), content.size(), 0);
    if (zip_file_add(writer, "dir/hello.txt", file, ZIP_FL_ENC_UTF_8) < 0)
        return zip_strerror(writer);
    // The archive's bytes are written to the sink here, not when the entry is added.
    if (zip_close(writer) != 0)
        return "zip_close failed";

    Bytes archive;
    if (zip_source_open(sink) == 0) {
        // The position at the end is the archive's size; the source is then wound back to be read
        // from its start.
        zip_source_seek(sink, 0, SEEK_END);
        archive.resize(static_cast<size_t>(zip_source_tell(sink)));
        zip_source_seek(sink, 0, SEEK_SET);
        zip_source_read(sink, archive.data(), archive.size());
        zip_source_close(sink);
    }
    zip_source_free(sink);
    // 22 bytes is the smallest zip end record, and PK\3\4 opens the header of a first entry. If
    // the sink could not be opened, archive is empty and the size test stops memcmp from reading
    // it.
    if (archive.size() < 22 || std::memcmp(archive.data(), "PK\3\4", 4) != 0)
        return "no archive written";

    // The source reads straight out of archive, which must stay unchanged until the reader is
    // closed.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* reader = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!reader)
        return "zip_open_from_source for reading failed";
    std::string result;
    zip_file_t* entry = zip_fopen(reader, "dir/hello.txt", 0);
    if (!entry) {
        result = "entry not found";
    } else {
        // The 8 spare bytes let an entry that is too long show up as a difference instead of being
        // cut to fit. A failed read becomes an empty string, which differs as well.
        std::string back(content.size() + 8, '\0');
        zip_int64_t got = zip_fread(entry, back.data(), back.size());
        back.resize(got < 0 ? 0 : static_cast<size_t>(got));
        if (back != content)
            result = "entry read back differs";
        zip_fclose(entry);
    }
    zip_close(reader);
    return result;
}

std::string CheckBox2d() {
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef ground_def;
    b2Body* ground = world.CreateBody(&ground_def);
    b2PolygonShape ground_box;
    // SetAsBox takes half sizes: 1 up from a body at the origin puts the top face at y = 1.
    ground_box.SetAsBox(50.0f, 1.0f);
    ground->CreateFixture(&ground_box, 0.0f);
    b2BodyDef body_def;
    body_def.type = b2_dynamicBody;
    body_def.position.Set(0.0f, 10.0f);
    b2Body* body = world.CreateBody(&body_def);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&box, 1.0f);
    // 240 steps of 1/60 s make 4 s. The fall from 10 to 1.5 at 10 m/s² takes about 1.3 s, and the
    // rest is for settling.
    for (int i = 0; i < 240; ++i)
        world.Step(1.0f / 60.0f, 8, 3);
    float y = body->GetPosition().y;
    // It falls and comes to rest on the ground's top face (1) with half its height above.
    if (std::fabs(y - 1.5f) > 0.05f)
        return "the box did not come to rest on the ground: y=" + std::to_string(y);
    return {};
}

std::string CheckCrypto() {
    unsigned char md5[MD5_DIGEST_LENGTH];
    unsigned int md5_size = 0;
    EVP_Digest("abc", 3, md5, &md5_size, EVP_md5(), nullptr);
    if (ToHex(md5, md5_size) != "900150983cd24fb0d6963f7d28e17f72")
        return "MD5 of abc is wrong";

    // The example vector of the AES standard (AES-128, one block).
    Bytes key = FromHex("000102030405060708090a0b0c0d0e0f");
    Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    // Room for the one 16-byte block and a second, which the cipher calls could write if padding
    // were on.
    unsigned char cipher[32];
    int size = 0, tail = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    // With padding a full block of input gains a whole extra block, 32 bytes in all, and the
    // comparison would fail.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, cipher, &size, plain.data(), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, cipher + size, &tail);
    EVP_CIPHER_CTX_free(ctx);
    if (ToHex(cipher, size + tail) != "69c4e0d86a7b0430d8cdb78070b4c55a")
        return "AES-128 block is wrong";

    // Test 1 of RFC 8032: the empty message.
    Bytes pub = FromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    Bytes sig = FromHex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701c"
        "f9b46b"
        "d25bf5f0595bbe24655141438e7a100b");
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, pub.data(), pub.size());
    if (!pkey)
        return "no Ed25519 key";
    // Each call needs a new context. No digest is named because Ed25519 does its own hashing, and
    // the message goes in with the one call. Only 1 means accepted; 0 and negative results both
    // count as refused.
    auto verify = [&](const Bytes& signature) {
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        int ok = EVP_DigestVerifyInit(md, nullptr, nullptr, nullptr, pkey) == 1 &&
                 EVP_DigestVerify(md, signature.data(), signature.size(), nullptr, 0) == 1;
        EVP_MD_CTX_free(md);
        return ok != 0;
    };
    Bytes bad = sig;
    // One flipped bit must be enough for a refusal, which shows that verify does not simply accept
    // everything.
    bad[10] ^= 1;
    bool good_ok = verify(sig), bad_ok = verify(bad);
    EVP_PKEY_free(pkey);
    if (!good_ok)
        return "a good Ed25519 signature was refused";
    if (bad_ok)
        return "a bad Ed25519 signature was taken";
    return {};
}

// Encodes a tenth of a second of a tone to Ogg Vorbis in memory, then decodes it with
// vorbisfile from memory callbacks.
std::string CheckVorbis() {
    // A tenth of 22050 is 2205 frames, the exact count the decoder must give back.
    const int rate = 22050, frames = rate / 10;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, 0.3f) != 0)
        return "vorbis_encode_init_vbr failed";
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    Bytes file;
    // The page points into memory the stream reuses, so its bytes are copied before the next call
    // on the stream.
    auto take = [&](ogg_page& page) {
        file.insert(file.end(), page.header, page.header + page.header_len);
        file.insert(file.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, header_comment, header_code;
    // A decoder needs the three headers first and in this order: identification, comment, code
    // books.
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    // Flushing forces out a page that is not full, so the audio starts on a page of its own, as
    // Ogg Vorbis requires.
    while (ogg_stream_flush(&stream, &page))
        take(page);
    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int i = 0; i < frames; ++i)
        buffer[0][i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / rate);
    vorbis_analysis_wrote(&dsp, frames);
    // Zero frames marks the end of the input. The encoder then releases its last blocks and
    // records the true length, by which the decoder trims the padding.
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    // Each block gives packets and each packet may complete pages, so all three levels are drained
    // before more is asked for. Pages not yet full wait in the stream for the flush below.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page))
                take(page);
        }
    }
    while (ogg_stream_flush(&stream, &page))
        take(page);
    ogg_stream_clear(&stream);
    // Torn down in the reverse of the set-up: the block refers to dsp, and dsp to info.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);

    struct Reader {
        const Bytes* data;
        size_t at;
    } reader{&file, 0};
    // With no seek function vorbisfile treats the data as a stream and reads it once from front to
    // back; with no close function file stays the caller's.
    ov_callbacks callbacks{};
    // Works as fread does: it returns whole items, and 0 once all the bytes are used up, which
    // means end of file. The lambda captures nothing so that it converts to a C function pointer;
    // its state comes in through self.
    callbacks.read_func = [](void* out, size_t size, size_t count, void* self) -> size_t {
        auto* r = static_cast<Reader*>(self);
        size_t n = std::min(size * count, r->data->size() - r->at);
        std::memcpy(out, r->data->data() + r->at, n);
        r->at += n;
        return n / size;
    };
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0)
        return "ov_open_callbacks refused the stream";
    long decoded = 0;
    float peak = 0.0f;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long got = ov_read_float(&vf, &pcm, 1024, &section);
        // Zero is the end and a negative value an error; after an error the frame count below
        // comes out wrong unless everything was already decoded.
        if (got <= 0)
            break;
        for (long i = 0; i < got; ++i)
            peak = std::max(peak, std::fabs(pcm[0][i]));
        decoded += got;
    }
    ov_clear(&vf);
    if (decoded != frames)
        return "decoded " + std::to_string(decoded) + " frames of " + std::to_string(frames);
    // The tone was written with a peak of 0.5. The coding is lossy, so a band around that is
    // accepted.
    if (peak < 0.3f || peak > 0.7f)
        return "the decoded tone has the wrong level";
    return {};
}

std::string CheckFreetype() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return "FT_Init_FreeType failed";
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
    if (major != 2)
        return "unexpected FreeType version";
    // A file that is not a font is refused with an error, not a crash.
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    // The face would read these bytes in place, without a copy, so the array has to outlive the
    // library's use of it.
    static const unsigned char junk[64] = {1, 2, 3};
    FT_Error error = FT_New_Memory_Face(library, junk, sizeof junk, 0, &face);
    FT_Done_FreeType(library);
    if (error == 0)
        return "FreeType took junk as a font";
    return {};
}

std::string CheckSdl() {
    // No subsystem is asked for, so this needs neither a display nor a sound device.
    if (SDL_Init(0) != 0)
        return std::string("SDL_Init(0): ") + SDL_GetError();
    SDL_version version;
    SDL_GetVersion(&version);
    // The checks go on after a failure, and a later one replaces the text, so the last problem
    // found is the one reported.
    std::string result;
    if (version.major != 2)
        result = "unexpected SDL version";
    if (TTF_Init() != 0)
        result = std::string("TTF_Init: ") + TTF_GetError();
    TTF_Quit();
    if (Mix_Linked_Version()->major != 2)
        result = "unexpected SDL_mixer version";
    // The browser draws through the WebGL (OpenGL ES 2) renderer.
    bool gles2 = false;
    // This lists the renderers compiled into SDL; no window or graphics context is made.
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "opengles2") == 0)
            gles2 = true;
    }
    if (!gles2)
        result = "SDL has no opengles2 renderer";
    SDL_Quit();
    return result;
}

std::string CheckHeaderOnly() {
    // Malformed text and a missing key both throw, and main turns that into a failure of this
    // check.
    auto doc = nlohmann::json::parse(R"({"level": 12, "name": "x"})");
    if (doc.at("level").get<int>() != 12)
        return "nlohmann::json read the wrong value";
    // The curve is symmetric, so halfway in time is halfway in value: 5 between 0 and 10.
    float mid = tweeny::easing::quadraticInOut.run(0.5f, 0.0f, 10.0f);
    if (std::fabs(mid - 5.0f) > 0.01f)
        return "tweeny's ease is wrong: " + std::to_string(mid);
    return {};
}

}  // namespace

int main() {
    // The checks run in this order; a new one needs only its pair here, as the total is taken from
    // the array.
    const std::pair<const char*, Check> checks[] = {
        {"lua", CheckLua},           {"zlib", CheckZlib},
        {"sqlite", CheckSqlite},     {"libzip", CheckZip},
        {"box2d", CheckBox2d},       {"openssl", CheckCrypto},
        {"ogg/vorbis", CheckVorbis}, {"freetype", CheckFreetype},
        {"sdl", CheckSdl},           {"headers", CheckHeaderOnly},
    };
    int failed = 0;
    for (const auto& [name, check] : checks) {
        std::string problem;
        // A standard exception fails only its own check and the others still run. Anything else
        // thrown would end the program.
        try {
            problem = check();
        } catch (const std::exception& e) {
            problem = std::string("exception: ") + e.what();
        }
        std::printf("%s %s%s%s\n", problem.empty() ? "ok  " : "FAIL", name,
                    problem.empty() ? "" : ": ", problem.c_str());
        failed += problem.empty() ? 0 : 1;
    }
    std::printf("web-deps smoke: %d of %zu checks failed\n", failed, std::size(checks));
    // The count is reduced to 0 or 1, enough for the calling script to tell success from failure.
    return failed == 0 ? 0 : 1;
}
