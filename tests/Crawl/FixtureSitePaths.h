#pragma once
// Every address of the crawl fixture site (tests/Crawl/data/site) that an
// entire-site crawl of it requests, sorted: its pages, its image and its
// robots.txt.
#include <string>
#include <vector>

inline const std::vector<std::string> kFixtureSite = {"/",
                                                      "/a.html",
                                                      "/b.html",
                                                      "/deep/d1.html",
                                                      "/deep/d2.html",
                                                      "/docs/one.html",
                                                      "/docs/two.html",
                                                      "/index.html",
                                                      "/logo.png",
                                                      "/missing.html",
                                                      "/private/hidden.html",
                                                      "/private/secret.html",
                                                      "/robots.txt"};
