/*
 * Carries the game's sign-in, score, achievement and board calls to a server as a queue of jobs,
 * one at a time. A job sends its requests, continues in their answers and calls `next` to let the
 * following job start; results go back to the game through finished(), on the main-thread queue.
 * Posts in a player's name pass through asKnownPlayer, which registers the keys again when the
 * server does not know the player. Callbacks given to the transport and the queue test the shared
 * `alive_` flag before they touch this object.
 */
#include "online/AsyncOnlineServices.h"

#include "engine/MainThreadQueue.h"
#include "game/services/AchievementLine.h"
#include "online/ReportedRuns.h"

#include <algorithm>

namespace zelk::online {

namespace {

// Repeats after the first try, so a post goes out three times at most.
constexpr int retriesWhenBusy = 2;
constexpr int nameNumbers = 20; // "Drifter 2" .. "Drifter 20" when the name is taken
constexpr std::size_t errorsKept = 20;

bool accepted(const HttpAnswer& answer) {
    return answer.status / 100 == 2;
}

std::string whyNot(const HttpAnswer& answer) {
    // Status 0 stands for no answer at all; other statuses are explained from the server's own
    // body.
    if (answer.status == 0) {
        return "the server cannot be reached (" + answer.error + ")";
    }
    return protocol::refusalText(answer.status, answer.body);
}

std::string numberedName(const std::string& name, int number) {
    if (number == 1) {
        return name;
    }
    const std::string suffix = " " + std::to_string(number);
    // The whole name stays within 20 bytes: for number 12 the suffix " 12" takes 3, which leaves
    // 17 for the name. Spaces at the cut are dropped so that two never meet before the number.
    std::string numbered = name.substr(0, 20 - suffix.size());
    while (!numbered.empty() && numbered.back() == ' ') {
        numbered.pop_back();
    }
    return numbered + suffix;
}

} // namespace

AsyncOnlineServices::AsyncOnlineServices(engine::MainThreadQueue& mainThread,
                                         EncryptedPreferenceStore& identityStore,
                                         HttpTransport& transport, OnlineOptions options,
                                         ScreenPresenter presenter)
    : mainThread_(mainThread), identity_(identityStore), transport_(transport),
      options_(std::move(options)), presenter_(std::move(presenter)) {}

// Callbacks still under way share ownership of the flag, so they can read it after this object is
// gone and return without using its members.
AsyncOnlineServices::~AsyncOnlineServices() {
    *alive_ = false;
}

// When nothing is running the job starts inside this call; otherwise the running job's `next` gets
// to it, in order of arrival.
void AsyncOnlineServices::enqueue(Job job) {
    jobs_.push_back(std::move(job));
    if (!busy_) {
        runNext();
    }
}

void AsyncOnlineServices::runNext() {
    if (jobs_.empty()) {
        busy_ = false;
        return;
    }
    busy_ = true;
    // Taken off the queue before it runs, because a job may call `next` or enqueue another before
    // it returns. A job must call `next` exactly once: without it the queue stands still, and a
    // second call would let two jobs run side by side.
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    job([this, alive = alive_] {
        if (*alive) {
            runNext();
        }
    });
}

void AsyncOnlineServices::finished(std::function<void()> action) {
    // The flag is tested when the action runs, not when it is posted, since this object may be
    // destroyed in between.
    mainThread_.post([alive = alive_, action = std::move(action)] {
        if (*alive) {
            action();
        }
    });
}

void AsyncOnlineServices::failed(const std::string& what, const std::string& why) {
    // The oldest error makes room, so the list never grows past `errorsKept`.
    if (errors_.size() == errorsKept) {
        errors_.erase(errors_.begin());
    }
    errors_.push_back(what + ": " + why);
}

void AsyncOnlineServices::post(std::int64_t player, std::string path, std::string body, Sent sent,
                               int attempt) {
    // Signed anew each time: a nonce is used once.
    const protocol::OutgoingRequest request =
        protocol::signedPost(identity_.keys(), player, path, body, options_.nowSeconds());
    transport_.send(
        request,
        [this, alive = alive_, player, path = std::move(path), body = std::move(body),
         sent = std::move(sent), attempt](HttpAnswer answer) mutable {
            if (!*alive) {
                return;
            }
            // A busy server is asked again after 0.3 and then 0.6; the third 503 goes to `sent`
            // like any other refusal. The job stays open meanwhile, so later jobs wait behind it.
            if (answer.status == 503 && attempt < retriesWhenBusy) {
                transport_.after(0.3 * (attempt + 1), [this, alive, player, path = std::move(path),
                                                       body = std::move(body),
                                                       sent = std::move(sent), attempt]() mutable {
                    if (*alive) {
                        post(player, std::move(path), std::move(body), std::move(sent),
                             attempt + 1);
                    }
                });
                return;
            }
            sent(accepted(answer), answer);
        },
        0);
}

// Unlike post(), this signs nothing and does not repeat on 503: the caller sees the first answer,
// whatever its status.
void AsyncOnlineServices::get(std::string path, HttpTransport::Answered answered,
                              std::size_t maxBody,
                              std::vector<std::pair<std::string, std::string>> headers) {
    transport_.send(
        {"GET", std::move(path), std::move(headers), {}},
        [alive = alive_, answered = std::move(answered)](HttpAnswer answer) {
            if (*alive) {
                answered(std::move(answer));
            }
        },
        maxBody);
}

// Gives `done` the player's id with an empty text, or 0 with the reason. The request goes out as
// player 0, since the id is what it asks for.
void AsyncOnlineServices::registerKeys(std::function<void(std::int64_t, std::string)> done,
                                       int number) {
    const std::string name = numberedName(options_.displayName, number);
    post(0, std::string(protocol::playersPath), protocol::registrationBody(identity_.keys(), name),
         [this, done = std::move(done), number](bool ok, const HttpAnswer& answer) {
             if (ok) {
                 const auto id = protocol::playerIdOf(answer.body);
                 if (!id) {
                     done(0, "the server's answer holds no player id");
                     return;
                 }
                 // Remembered for the launch: reportScore skips its own confirmation once this is
                 // set.
                 registeredId_ = *id;
                 done(*id, {});
                 return;
             }
             // A taken name moves on by one number, from the plain name to " 2", " 3" and so on.
             // At number 20 the refusal is passed to `done`, which ends the recursion.
             if (protocol::errorCodeOf(answer.body) == "name-taken" && number < nameNumbers) {
                 registerKeys(done, number == 1 ? 2 : number + 1);
                 return;
             }
             done(0, whyNot(answer));
         });
}

// `send` may run twice, so it must be repeatable. Only a 401 with the code "unknown-player" leads
// to a new registration; any other result goes straight to `sent`.
void AsyncOnlineServices::asKnownPlayer(std::int64_t player, Attempt send, Sent sent) {
    send(player, [this, send, sent](bool ok, const HttpAnswer& answer) {
        if (ok || answer.status != 401 || protocol::errorCodeOf(answer.body) != "unknown-player") {
            sent(ok, answer);
            return;
        }
        // A server restored from a backup, or another one at the same address.
        registerKeys([this, send, sent, answer](std::int64_t id, const std::string&) {
            if (id == 0) {
                // When registering fails too, the caller gets the first refusal, not the
                // registration's error.
                sent(false, answer);
                return;
            }
            identity_.setPlayerId(id);
            // The second result goes directly to `sent`, so a server that keeps refusing the
            // player cannot cause a loop.
            send(id, sent);
        });
    });
}

void AsyncOnlineServices::postAsKnownPlayer(std::string path, std::string body, Sent sent) {
    asKnownPlayer(
        knownPlayer(),
        [this, path = std::move(path), body = std::move(body)](std::int64_t as, Sent then) {
            // Path and body are copied, not moved: the same lambda is called again with the new id
            // after a registration.
            post(as, path, body, std::move(then));
        },
        std::move(sent));
}

void AsyncOnlineServices::authenticateSilently(Completion done) {
    // Registering shows no screen, so the silent and the player's own sign-in are the same job.
    authenticateLocalUser(std::move(done));
}

void AsyncOnlineServices::authenticateLocalUser(Completion done) {
    // Registering a key the server knows gives its id again; doing it at each sign-in finds a
    // server that was switched or restored before anything is sent to it.
    enqueue([this, done = std::move(done)](Next next) {
        // Read before registering, which may change the stored id. With id 7 kept and the server
        // down, registration gives 0 but `known` is true: the error is recorded and `done` still
        // gets true.
        const bool known = identity_.playerId() != 0;
        registerKeys([this, done, known, next](std::int64_t id, const std::string& error) {
            if (id != 0 && id != identity_.playerId()) {
                identity_.setPlayerId(id);
            }
            if (id == 0) {
                failed("sign-in", error);
            }
            // A server out of reach keeps a known id signed in.
            finished([done, ok = id != 0 || known] { done(ok); });
            next();
        });
    });
}

void AsyncOnlineServices::reportScore(std::int64_t score, std::string_view, Completion done) {
    // Answered without a job, though still through finished(), so `done` does not run inside this
    // call.
    if (identity_.playerId() == 0) {
        finished([this, done] {
            failed("score", "not signed in");
            done(false);
        });
        return;
    }
    // The replays as they are when the game reports: by the time the request goes, a later run
    // may have replaced them.
    auto replay = reportableReplay(options_.bestReplay);
    // Stays empty without a daily source or a configured daily replay, and submitDailyBest then
    // passes straight on.
    auto dailyReplay = dailySource_ && !options_.dailyBestReplay.empty()
                           ? reportableReplay(options_.dailyBestReplay)
                           : std::nullopt;
    enqueue([this, score, replay = std::move(replay), dailyReplay = std::move(dailyReplay),
             done = std::move(done)](Next next) {
        // The daily run goes first and its failure does not hold up the best one. The queue's
        // `next` is handed to submitBest alone, so the job ends after the board has been read.
        // `done` tells of the best run, not of the daily one.
        const auto submit = [this, score, replay, dailyReplay, done, next] {
            submitDailyBest(dailyReplay, [this, score, replay, done, next] {
                submitBest(score, replay, next, done);
            });
        };
        if (registeredId_ != 0) {
            submit();
            return;
        }
        // Once a launch, before its first report, the kept id is confirmed by registering the
        // key again: a server switched or restored from a backup gives another id.
        registerKeys([this, submit](std::int64_t id, const std::string&) {
            if (id != 0 && id != identity_.playerId()) {
                identity_.setPlayerId(id);
            }
            // Submitted even when the confirmation failed: the kept id is used, and the posts
            // record their own errors.
            submit();
        });
    });
}

void AsyncOnlineServices::submitBest(std::int64_t score,
                                     std::optional<std::vector<std::uint8_t>> replay, Next next,
                                     Completion done) {
    // The last step on each path through submitBest. `sent` is what `done` receives; `sentBefore`
    // says the run was acknowledged earlier, in which case there is no fresh answer to take the
    // shared run from and the board supplies it.
    const auto showBoard = [this, next, done](bool sent, bool sentBefore) {
        readBoard(std::nullopt,
                  [this, next, done, sent, sentBefore](auto board, const std::string&) {
                      // Acknowledged at an earlier launch: the player's entry on the board is that
                      // run.
                      if (sentBefore && board && board->mine && board->mine->replayId > 0) {
                          sharedRun_ = SharedRun{options_.serverUrl, board->mine->replayId,
                                                 board->mine->score, options_.displayName, true};
                      }
                      // An unreadable board leaves the previous one in place and does not change
                      // the result, which depends on the score alone.
                      if (board) {
                          lastBoard_ = std::move(board);
                      }
                      finished([done, sent] { done(sent); });
                      next();
                  });
    };
    // No best run yet (a new install): nothing to report, and nothing wrong. One the server
    // acknowledged to this player id, in this launch or an earlier one, is not sent again.
    if (!replay || identity_.acknowledgement().of(*replay, knownPlayer())) {
        if (replay) {
            ++submissions_;
        }
        // No replay gives false twice: `done` gets false but no error is recorded. An acknowledged
        // replay gives true twice and counts as a submission without being posted.
        showBoard(replay.has_value(), replay.has_value());
        return;
    }
    const std::string body = protocol::scoreBody(*replay, score);
    postAsKnownPlayer(
        std::string(protocol::scoresPath), body,
        [this, replay = std::move(*replay), showBoard](bool ok, const HttpAnswer& answer) {
            if (ok) {
                ++submissions_;
                // The id is asked for after the answer, because asKnownPlayer may have registered
                // a new one during the post; an acknowledgement under the old id would not match
                // next time.
                identity_.setAcknowledged(replay, knownPlayer());
                // The acknowledgement holds even if this body cannot be read; then just the shared
                // run stays as it was.
                if (const auto stored = protocol::scoreAcceptedOf(answer.body)) {
                    sharedRun_ = SharedRun{options_.serverUrl, stored->replayId, stored->score,
                                           options_.displayName, true};
                }
            } else {
                failed("score", whyNot(answer));
            }
            showBoard(ok, false);
        });
}

void AsyncOnlineServices::submitDailyBest(std::optional<std::vector<std::uint8_t>> replay,
                                          Next next) {
    // None of these cases is an error. The last one spares the server a daily run it has already
    // accepted from this object.
    if (!replay || !dailySource_ || *replay == lastDailyAccepted_) {
        next();
        return;
    }
    std::int64_t claimed = 0;
    std::string error;
    // The daily score is claimed from the replay itself, because the score given to reportScore
    // belongs to the best run. A replay that cannot be read is recorded as an error and skipped.
    const auto seed = replaySeed(*replay, claimed, error);
    if (!seed) {
        failed("daily score", error);
        next();
        return;
    }
    // The source is asked as the job runs, so a run that waited in the queue past the change of
    // day is dropped.
    if (*seed != dailySource_()) {
        next(); // an earlier day's
        return;
    }
    const std::string body = protocol::scoreBody(*replay, claimed);
    postAsKnownPlayer(std::string(protocol::scoresPath), body,
                      [this, replay = std::move(*replay), next](bool ok, const HttpAnswer& answer) {
                          if (ok) {
                              lastDailyAccepted_ = replay;
                          } else {
                              failed("daily score", whyNot(answer));
                          }
                          next();
                      });
}

// Takes two requests, one after the other: the top rows, then the player's own standing. `done`
// gets a board with an empty text, or no board and the reason.
void AsyncOnlineServices::readBoard(
    std::optional<std::uint64_t> seed,
    std::function<void(std::optional<protocol::BoardView>, std::string)> done) {
    get(protocol::boardPath(seed, boardRows), [this, seed, done = std::move(done)](HttpAnswer top) {
        if (top.status != 200) {
            done(std::nullopt, whyNot(top));
            return;
        }
        auto view = protocol::boardOf(top.body, seed);
        if (!view) {
            done(std::nullopt, "the server's board is not readable");
            return;
        }
        const std::int64_t player = knownPlayer();
        // Without an id there is no standing to ask for, and the top rows alone are a full result.
        if (player == 0) {
            done(std::move(view), {});
            return;
        }
        get(protocol::standingPath(seed, player),
            [view = std::move(*view), done](HttpAnswer mine) mutable {
                // A failed standing is not an error: the board is delivered without it.
                if (mine.status == 200) {
                    view.mine = protocol::standingOf(mine.body);
                }
                done(std::move(view), {});
            });
    });
}

// Finds the entry whose run is wanted. `done` gets the entry, or nothing and a reply that says
// why; fetchBoardRun goes on to fill the same reply.
void AsyncOnlineServices::entryAt(
    const BoardSpot& spot,
    std::function<void(std::optional<protocol::BoardRow>, BoardRunReply)> done) {
    BoardRunReply reply;
    // As many rows are requested as the rank, and the last one is taken: rank 3 asks for 3 rows
    // and uses index 2. If 2 come back, the board has no such rank.
    if (spot.rank > 0) {
        get(protocol::boardPath(spot.seed, spot.rank),
            [spot, reply, done = std::move(done)](HttpAnswer answer) mutable {
                const auto board =
                    answer.status == 200 ? protocol::boardOf(answer.body, spot.seed) : std::nullopt;
                if (board && static_cast<int>(board->top.size()) >= spot.rank) {
                    done(board->top[static_cast<std::size_t>(spot.rank - 1)], reply);
                    return;
                }
                if (board) {
                    reply.error = "the board has no rank " + std::to_string(spot.rank);
                    reply.missing = BoardRunReply::Missing::NoSuchRank;
                } else {
                    reply.error = answer.status == 200 ? "the server's board is not readable"
                                                       : whyNot(answer);
                    // Set for status 0 alone, so a refusal or an unreadable board does not invite
                    // the caller to use a kept copy.
                    reply.unreachable = answer.status == 0;
                }
                done(std::nullopt, reply);
            });
        return;
    }
    // Rank 0 depends on the player's own place, so it needs an id, where a numbered rank does not.
    const std::int64_t player = knownPlayer();
    if (player == 0) {
        reply.error = "not signed in";
        reply.missing = BoardRunReply::Missing::NotSignedIn;
        done(std::nullopt, reply);
        return;
    }
    get(protocol::standingPath(spot.seed, player, 1),
        [reply, done = std::move(done)](HttpAnswer answer) mutable {
            const auto standing =
                answer.status == 200 ? protocol::standingAroundOf(answer.body) : std::nullopt;
            // The last row of `above` is used as the one just above the player. A readable
            // standing with no such row means the player is first, while a 404 means the player
            // has no entry.
            if (standing && !standing->above.empty()) {
                done(standing->above.back(), reply);
                return;
            }
            if (standing) {
                reply.error = "you are first: no run is above yours";
                reply.missing = BoardRunReply::Missing::PlayerFirst;
            } else if (answer.status == 404) {
                reply.error = "you have no verified run on this board yet";
                reply.missing = BoardRunReply::Missing::PlayerAbsent;
            } else {
                reply.error =
                    answer.status == 200 ? "the server's standing is not readable" : whyNot(answer);
                reply.unreachable = answer.status == 0;
            }
            done(std::nullopt, reply);
        });
}

void AsyncOnlineServices::fetchBoardRun(BoardSpot spot, std::vector<std::uint8_t> kept,
                                        std::function<void(BoardRunReply)> done) {
    enqueue([this, spot, kept = std::move(kept), done = std::move(done)](Next next) {
        // Each outcome ends here, which posts the reply and then frees the queue.
        const auto answer = [this, done, next](BoardRunReply reply) {
            finished([reply = std::move(reply), done] { done(reply); });
            next();
        };
        entryAt(spot,
                [this, kept, answer](std::optional<protocol::BoardRow> entry, BoardRunReply reply) {
                    if (!entry) {
                        answer(std::move(reply));
                        return;
                    }
                    // Filled in before the download, so a reply whose run could not be fetched
                    // still names the entry, with `found` false.
                    reply.rank = entry->rank;
                    reply.displayName = entry->displayName;
                    reply.score = entry->score;
                    std::vector<std::pair<std::string, std::string>> headers;
                    // The tag lets the server answer 304 in place of the bytes when the kept copy
                    // is still the run. With nothing kept no tag is sent, and a 304 is then
                    // treated as a failure through `known`.
                    if (!kept.empty()) {
                        headers.emplace_back("If-None-Match", protocol::replayTag(kept));
                    }
                    // Read no further than a replay can be: a server that sends more is not
                    // believed (as if it had not answered: a kept copy may do).
                    get(
                        protocol::replayPath(entry->replayId),
                        [answer, reply, known = !kept.empty()](HttpAnswer got) mutable {
                            if (got.status == 304 && known) {
                                reply.keptIsCurrent = true;
                                reply.found = true;
                            } else if (got.status == 200) {
                                reply.replay.assign(got.body.begin(), got.body.end());
                                reply.found = true;
                            } else {
                                reply.error = whyNot(got);
                                reply.unreachable = got.status == 0;
                            }
                            answer(std::move(reply));
                        },
                        protocol::maxReplayBytes, std::move(headers));
                });
    });
}

void AsyncOnlineServices::reportProgress(std::string_view achievementId, double percent,
                                         Completion done) {
    if (identity_.playerId() == 0 || percent < 100.0) {
        finished([this, done] {
            failed("achievement", "not signed in");
            done(false);
        });
        return;
    }
    // The body is built now, not inside the job: `achievementId` is a view, and its text may be
    // gone by the time the job runs.
    enqueue([this, body = protocol::achievementBody(achievementId), done](Next next) {
        postAsKnownPlayer(std::string(protocol::achievementsPath), body,
                          [this, done, next](bool ok, const HttpAnswer& answer) {
                              if (!ok) {
                                  failed("achievement", whyNot(answer));
                              }
                              finished([done, ok] { done(ok); });
                              next();
                          });
    });
}

void AsyncOnlineServices::showLeaderboardUi(std::string_view) {
    enqueue([this](Next next) {
        readBoard(std::nullopt, [this, next](auto board, const std::string& error) {
            // After a failed read the error is recorded and the last board read, if there is one,
            // is shown.
            if (board) {
                lastBoard_ = std::move(board);
            } else {
                failed("leaderboard", error);
            }
            const auto present = [this, next] {
                // The lines and the run to share are made here, before the post, so a later job
                // that replaces the boards cannot change what this screen shows.
                finished([this, lines = boardLines(lastBoard_, lastDailyBoard_),
                          share = runToShare(lastBoard_, options_.serverUrl, knownPlayer())] {
                    if (presenter_) {
                        presenter_("Leaderboard", lines, share);
                    }
                });
                next();
            };
            if (!dailySource_) {
                present();
                return;
            }
            // Started from the first board's answer, so that the screen is built after both reads
            // have ended. A failed daily read still presents.
            readBoard(dailySource_(), [this, present](auto daily, const std::string&) {
                if (daily) {
                    lastDailyBoard_ = std::move(daily);
                }
                present();
            });
        });
    });
}

void AsyncOnlineServices::showAchievementsUi() {
    const std::int64_t player = identity_.playerId();
    enqueue([this, player](Next next) {
        get(protocol::playerAchievementsPath(player), [this, next](HttpAnswer answer) {
            std::vector<ScreenLine> lines;
            const auto ids =
                answer.status == 200 ? protocol::achievementsOf(answer.body) : std::nullopt;
            // Reached for an unreadable list as well as for a failed request; one line then takes
            // the place of the whole list.
            if (!ids) {
                failed("achievements", whyNot(answer));
                lines.push_back({"The server cannot be reached"});
            } else {
                // Goes by the configured titles, not by the server's list, so locked achievements
                // are shown too and an id without a title is left out.
                for (const auto& [id, title] : options_.achievementTitles) {
                    const bool unlocked = std::find(ids->begin(), ids->end(), id) != ids->end();
                    lines.push_back({achievementLine(unlocked, title)});
                }
            }
            finished([this, lines = std::move(lines)] {
                if (presenter_) {
                    presenter_("Achievements", lines, std::nullopt);
                }
            });
            next();
        });
    });
}

} // namespace zelk::online
