// Who may press: every refused request must leave the plug-in untouched.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/live/server_test_support.h"

namespace trezik::live {
namespace {

using testing::Exchange;
using testing::FakePlugin;
using testing::RawAnswer;

// A request as written on the wire; "{P}" in a header or the body is the
// server's port, "{Q}" another one.
std::string Request(const std::string& method, const std::string& path, const std::vector<std::string>& headers,
                    const std::string& body, int port) {
  const auto fill = [port](std::string text) {
    for (auto at = text.find("{P}"); at != std::string::npos; at = text.find("{P}")) {
      text.replace(at, 3, std::to_string(port));
    }
    for (auto at = text.find("{Q}"); at != std::string::npos; at = text.find("{Q}")) {
      text.replace(at, 3, std::to_string(port + 1));
    }
    return text;
  };
  std::string request = method + " " + path + " HTTP/1.1\r\nConnection: close\r\n";
  for (const std::string& header : headers) request += fill(header) + "\r\n";
  if (!body.empty() || method == "POST") request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return request + "\r\n" + body;
}

const std::string kHost = "Host: 127.0.0.1:{P}";
const std::string kJson = "Content-Type: application/json";
const std::string kOrigin = "Origin: http://127.0.0.1:{P}";
const std::string kReset = R"({"command": "resettrip"})";

struct PressCase {
  const char* what;
  std::string method, path;
  std::vector<std::string> headers;
  std::string body;
  int status;
  std::vector<std::string> reaches;  // what the plug-in gets
};

// Sends each case and checks its status and what reached the plug-in. Every
// answer, refusals too, is JSON, not to be cached or sniffed, and allows no
// other origin.
void ExpectCases(const Server& server, const FakePlugin& plugin, const std::vector<PressCase>& cases) {
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = plugin.received().size();
    const RawAnswer answer = Exchange(server.port(), Request(c.method, c.path, c.headers, c.body, server.port()));
    EXPECT_EQ(answer.status, c.status) << answer.body;
    const auto after = plugin.received();
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(before), after.end()), c.reaches);
    EXPECT_NE(answer.head.find("content-type: application/json"), std::string::npos) << answer.head;
    EXPECT_NE(answer.head.find("cache-control: no-store"), std::string::npos);
    EXPECT_NE(answer.head.find("x-content-type-options: nosniff"), std::string::npos);
    EXPECT_NE(answer.head.find("content-security-policy: default-src 'none'"), std::string::npos);
    EXPECT_EQ(answer.head.find("access-control-allow"), std::string::npos);
    EXPECT_EQ(answer.body.find(c.status == 200 ? "\"result\"" : "\"error\""), 1u) << answer.body;
  }
}

class LoopbackServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.Start(error)) << error;
    ASSERT_TRUE(server_.loopback());
    ASSERT_GT(server_.port(), 0);
  }
  Dashboard dashboard_;
  FakePlugin plugin_{dashboard_};
  Server server_{dashboard_, ServerOptions{"127.0.0.1", 0, ""}};
};

TEST_F(LoopbackServer, OnlyThePagesOwnWellFormedCommandsReachThePlugin) {
  const std::string big = R"({"command": "resettrip")" + std::string(1100, ' ') + "}";
  std::vector<std::string> many_lines = {kHost, kJson};
  for (int i = 0; i < 63; ++i) many_lines.push_back("X-" + std::to_string(i) + ": y");
  const std::vector<PressCase> cases = {
      {"the page's own", "POST", "/command", {kHost, kOrigin, kJson}, kReset, 200, {"resettrip"}},
      {"no Origin (no browser)", "POST", "/command", {kHost, kJson}, kReset, 200, {"resettrip"}},
      {"localhost", "POST", "/command", {"Host: localhost:{P}", "Origin: http://localhost:{P}", kJson}, kReset,
       200, {"resettrip"}},
      {"[::1]", "POST", "/command", {"Host: [::1]:{P}", kJson}, kReset, 200, {"resettrip"}},
      {"charset", "POST", "/command", {kHost, "Content-Type: Application/JSON; charset=utf-8"}, kReset, 200,
       {"resettrip"}},
      {"letter case of a key", "POST", "/command", {kHost, kJson}, R"({"command":"TREZIK_P."})", 200,
       {"TREZIK_P."}},
      {"another site's page", "POST", "/command", {kHost, "Origin: http://evil.example", kJson}, kReset, 403, {}},
      {"a sandboxed page", "POST", "/command", {kHost, "Origin: null", kJson}, kReset, 403, {}},
      {"another local port's page", "POST", "/command", {kHost, "Origin: http://127.0.0.1:{Q}", kJson}, kReset,
       403, {}},
      {"https origin", "POST", "/command", {kHost, "Origin: https://127.0.0.1:{P}", kJson}, kReset, 403, {}},
      {"rebound name", "POST", "/command", {"Host: evil.example:{P}", kJson}, kReset, 403, {}},
      {"rebound name, own origin", "POST", "/command", {"Host: evil.example:{P}", "Origin: http://evil.example:{P}",
       kJson}, kReset, 403, {}},
      {"another port", "POST", "/command", {"Host: 127.0.0.1:{Q}", kJson}, kReset, 403, {}},
      {"no Host", "POST", "/command", {kJson}, kReset, 403, {}},
      {"a form", "POST", "/command", {kHost, "Content-Type: application/x-www-form-urlencoded"}, kReset, 415, {}},
      {"no type", "POST", "/command", {kHost}, kReset, 415, {}},
      {"json-ish type", "POST", "/command", {kHost, "Content-Type: application/jsonp"}, kReset, 415, {}},
      {"cut short", "POST", "/command", {kHost, kJson}, R"({"command": "resettrip")", 400, {}},
      {"junk after", "POST", "/command", {kHost, kJson}, kReset + " x", 400, {}},
      {"extra member", "POST", "/command", {kHost, kJson}, R"({"command": "resettrip", "x": 1})", 400, {}},
      {"twice", "POST", "/command", {kHost, kJson}, R"({"command": "resettrip", "command": "resettotal"})", 400,
       {}},
      {"a number", "POST", "/command", {kHost, kJson}, R"({"command": 2})", 400, {}},
      {"a list", "POST", "/command", {kHost, kJson}, R"(["resettrip"])", 400, {}},
      {"no command", "POST", "/command", {kHost, kJson}, R"({"command": "rm -rf"})", 400, {}},
      {"a blank", "POST", "/command", {kHost, kJson}, R"({"command": "resettrip "})", 400, {}},
      {"empty", "POST", "/command", {kHost, kJson}, "", 400, {}},
      {"over 1 KiB", "POST", "/command", {kHost, kJson}, big, 413, {}},
      {"65 header lines", "POST", "/command", many_lines, kReset, 431, {}},
      {"two Hosts", "POST", "/command", {kHost, "Host: 127.0.0.1:{P}", kJson}, kReset, 400, {}},
      {"two Origins", "POST", "/command", {kHost, kOrigin, "Origin: http://evil.example", kJson}, kReset, 400, {}},
      {"framed twice", "POST", "/command", {kHost, kJson, "Transfer-Encoding: chunked"}, kReset, 400, {}},
      {"GET with a body", "GET", "/labels", {kHost}, kReset, 400, {}},
      {"GET a command", "GET", "/command", {kHost}, "", 405, {}},
      {"CORS preflight", "OPTIONS", "/command", {kHost, "Origin: http://evil.example",
       "Access-Control-Request-Method: POST"}, "", 405, {}},
      {"POST the labels", "POST", "/labels", {kHost, kJson}, kReset, 405, {}},
      {"no such page", "POST", "/commands", {kHost, kJson}, kReset, 404, {}},
  };
  ExpectCases(server_, plugin_, cases);
}

TEST_F(LoopbackServer, AnswersWithWhatThePluginAnswered) {
  struct {
    std::string command;
    int status;
    std::string body;
  } const cases[] = {
      {"resetwork", 200, R"({"result":2})"},
      {"trezik_ok", 200, R"({"result":1})"},
      {"logtrip", 500, R"({"error":"disk full"})"},
  };
  for (const auto& c : cases) {
    const RawAnswer answer = Exchange(server_.port(), Request("POST", "/command", {kHost, kOrigin, kJson},
                                                              R"({"command":")" + c.command + "\"}", server_.port()));
    EXPECT_EQ(answer.status, c.status) << c.command;
    EXPECT_EQ(answer.body, c.body);
  }
  EXPECT_EQ(plugin_.received(), (std::vector<std::string>{"resetwork", "trezik_ok", "logtrip"}));
}

TEST(NonLoopbackServer, EveryCommandCarriesTheToken) {
  Dashboard dashboard;
  FakePlugin plugin(dashboard);
  const std::string token = "k3y-0f-th3-d4shb0ard";
  Server server(dashboard, ServerOptions{"0.0.0.0", 0, token});
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  EXPECT_FALSE(server.loopback());
  const std::vector<PressCase> cases = {
      {"none", "POST", "/command", {kHost, kJson}, kReset, 401, {}},
      {"wrong", "POST", "/command", {kHost, kJson, "Authorization: Bearer k3y-0f-th3-d4shb0arD"}, kReset, 401, {}},
      {"longer", "POST", "/command", {kHost, kJson, "X-Trezik-Token: " + token + "x"}, kReset, 401, {}},
      {"not bearer", "POST", "/command", {kHost, kJson, "Authorization: Basic " + token}, kReset, 401, {}},
      {"bearer", "POST", "/command", {kHost, kJson, "Authorization: Bearer " + token}, kReset, 200, {"resettrip"}},
      {"own header", "POST", "/command", {"Host: 10.1.2.3:{P}", kJson, "X-Trezik-Token: " + token}, kReset, 200,
       {"resettrip"}},
      {"token, but a rebound name", "POST", "/command", {"Host: evil.example:{P}", kJson,
       "Authorization: Bearer " + token}, kReset, 403, {}},
  };
  ExpectCases(server, plugin, cases);
  // The labels stay open without the token.
  EXPECT_EQ(Exchange(server.port(), Request("GET", "/labels", {kHost}, "", server.port())).status, 200);
}

// A local program guessing from the kiosk's own address slows only its
// own guesses: the kiosk's right token still passes.
TEST(NonLoopbackServer, WrongTokensAreSlowedDownAndToldButARightOneAlwaysPasses) {
  Dashboard dashboard;
  FakePlugin plugin(dashboard);
  const std::string token = "k3y-0f-th3-d4shb0ard";
  std::ostringstream log;
  Server open(dashboard, ServerOptions{"0.0.0.0", 0, token, &log});
  std::string error;
  ASSERT_TRUE(open.Start(error)) << error;
  const auto press = [&](const std::string& given) {
    return Exchange(open.port(), Request("POST", "/command", {kHost, kJson, "X-Trezik-Token: " + given}, kReset,
                                         open.port()));
  };
  for (int i = 0; i < 4; ++i) EXPECT_EQ(press("wrong-token-" + std::to_string(i)).status, 401) << i;
  for (int i = 0; i < 10; ++i) {
    const RawAnswer held = press("wrong-token");
    EXPECT_EQ(held.status, 429) << i;
    EXPECT_NE(held.head.find("retry-after: 1\r\n"), std::string::npos) << held.head;
    EXPECT_EQ(press(token).status, 200) << i;
  }
  EXPECT_EQ(plugin.received().size(), 10u);
  EXPECT_EQ(log.str(), "trezik-live: 5 wrong tokens from 127.0.0.1: wrong tokens get 429 for 1 s\n");
}

TEST(NonLoopbackServer, WillNotStartWithoutAUsableToken) {
  Dashboard dashboard;
  for (const std::string token : {"", "short", "has a blank in it"}) {
    Server server(dashboard, ServerOptions{"0.0.0.0", 0, token});
    std::string error;
    EXPECT_FALSE(server.Start(error)) << token;
    EXPECT_NE(error.find("token"), std::string::npos) << error;
  }
}

TEST(ServerAddress, LoopbackIsThisMachineOnly) {
  for (const std::string address : {"127.0.0.1", "127.8.9.10", "localhost", "LocalHost", "::1", "[::1]",
                                    "::ffff:127.0.0.1"}) {
    EXPECT_TRUE(IsLoopbackAddress(address)) << address;
  }
  for (const std::string address : {"0.0.0.0", "::", "192.168.1.20", "128.0.0.1", "126.255.255.255",
                                    "127.example.com", "localhost.example.com", "", "::2"}) {
    EXPECT_FALSE(IsLoopbackAddress(address)) << address;
  }
}

TEST(ServerAddress, ATakenPortIsAnError) {
  Dashboard dashboard;
  Server first(dashboard, ServerOptions{"127.0.0.1", 0, ""});
  std::string error;
  ASSERT_TRUE(first.Start(error)) << error;
  Server second(dashboard, ServerOptions{"127.0.0.1", first.port(), ""});
  EXPECT_FALSE(second.Start(error));
  EXPECT_NE(error.find(std::to_string(first.port())), std::string::npos) << error;
}

}  // namespace
}  // namespace trezik::live
