// The simulated scale's tables over the wire: writes, reads in number order,
// keyed and named tables, blocks, deletes and the clock.
#include "scale_sim/sim_fixture.h"
#include "support/temp_dir.h"

namespace veltrax::testing {
namespace {

class SimTablesTest : public SimTest {
 protected:
  void SetUp() override {
    StartSim();
    ConnectScale();
  }
  void Write(uint16_t table, uint16_t size, const std::vector<Bytes>& records,
             uint16_t op = OpWrite) {
    const Reply r = client_.Exchange(MakeFrame(table, op, size, Join(records)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.command, table);
    EXPECT_EQ(r.record_count, 0);
  }
};

TEST_F(SimTablesTest, ReadsAnswerTheNextRecordInNumberOrderThenEndOfTable) {
  const Bytes r3 = NumberedRecord(52, 3, 0xA3), r8 = NumberedRecord(52, 8, 0xA8),
              r20 = NumberedRecord(52, 20, 0xB4);
  // Written out of order, so the order of the answers can come from the numbers alone.
  Write(1204, 52, {r20, r3, r8});

  // A read answers the record with the lowest number not below the one asked for: 4 gives 8 and 9
  // gives 20. Past 20 there is nothing left, and the reply has status 1 and no record.
  struct Case {
    uint32_t asked;
    const Bytes* expected;
  } cases[] = {
      {0, &r3}, {3, &r3}, {4, &r8}, {9, &r20}, {20, &r20}, {21, nullptr}, {0xFFFFFFFFu, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const Reply r = Read(1204, c.asked);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.command, 1204);
    if (c.expected) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.record_count, 1);
      EXPECT_EQ(r.record_size, 52);
      EXPECT_EQ(r.record, *c.expected);
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.record_count, 0);
    }
  }
}

TEST_F(SimTablesTest, LaterWriteOfTheSameNumberReplacesTheRecord) {
  Write(1215, 8, {NumberedRecord(8, 4, 0x11)});
  Write(1215, 8, {NumberedRecord(8, 4, 0x22)});
  EXPECT_EQ(Read(1215, 4).record, NumberedRecord(8, 4, 0x22));
  EXPECT_EQ(Tables().Records(1215).size(), 1u);
}

TEST_F(SimTablesTest, ItemRecordsSentShortAreKeptAtFullSize) {
  // A send carries 200 bytes of each item; a receive wants all 480 back.
  Write(1207, 200, {NumberedRecord(200, 1, 0x5A), NumberedRecord(200, 2, 0x5B)});
  const Reply r = Read(1207, 2);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.record_size, 480);
  Bytes expected = NumberedRecord(200, 2, 0x5B);
  // Bytes 200 to 479 were not sent and must come back as zeros.
  expected.resize(480, 0);
  EXPECT_EQ(r.record, expected);
}

TEST_F(SimTablesTest, Table1216AnswersExactKeysAndStatus4ForMissingOnes) {
  auto keyed = [](uint32_t k1, uint32_t k2, uint32_t k3, uint8_t fill) {
    Bytes r = Join({Le32(k1), Le32(k2), Le32(k3)});
    r.resize(112, fill);
    return r;
  };
  const Bytes a = keyed(0, 1, 1, 0x31), b = keyed(0, 2, 5, 0x32), c = keyed(1, 7, 11, 0x33);
  Write(1216, 112, {a, b, c});

  struct Case {
    uint32_t k1, k2, k3;
    const Bytes* expected;
  } cases[] = {{0, 1, 1, &a},      {0, 2, 5, &b},      {1, 7, 11, &c},
               {0, 1, 2, nullptr}, {0, 2, 4, nullptr}, {1, 1, 1, nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.k1 << "," << k.k2 << "," << k.k3);
    const Reply r = client_.Exchange(
        MakeFrame(1216, OpReadRecord, 12, Join({Le32(k.k1), Le32(k.k2), Le32(k.k3)})));
    ASSERT_TRUE(r.ok);
    if (k.expected) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.record, *k.expected);
    } else {
      EXPECT_EQ(r.status, 4);
      EXPECT_TRUE(r.record.empty());
    }
  }
  EXPECT_EQ(Tables().Keyed().size(), 3u);
}

TEST_F(SimTablesTest, Table1992IsReadByTheKeyTextOfTheRecordBefore) {
  auto named = [](const std::string& name) {
    Bytes r(140, 0);
    std::copy(name.begin(), name.end(), r.begin());
    r[100] = uint8_t(name.size());
    return r;
  };
  // Blanks around a key text are not part of it.
  const Bytes alpha = named("alpha"), beta = named("beta"), gamma = named("  gamma ");
  Write(1992, 140, {gamma, alpha, beta});

  struct Case {
    std::string last;
    const Bytes* expected;
  } cases[] = {{"", &alpha}, {"alpha", &beta}, {"beta", &gamma}, {"b", &beta}, {"gamma", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    const Reply r = client_.Exchange(MakeFrame(1992, OpReadNamed, 140, named(c.last)));
    ASSERT_TRUE(r.ok);
    if (c.expected) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.record, *c.expected);
    } else {
      EXPECT_EQ(r.status, 1);
    }
  }
  const auto keys = Tables().Named();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys.count("gamma"), 1u);
}

TEST_F(SimTablesTest, Table1999KeepsNumberedBlocks) {
  std::vector<Bytes> blocks;
  for (uint32_t n = 0; n < 3; ++n) {
    Bytes data(1024);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + n);
    blocks.push_back(data);
    Write(1999, 1028, {Join({Le32(n), data})});
  }
  for (uint32_t n = 0; n < 3; ++n) {
    const Reply r = client_.Exchange(MakeFrame(1999, OpReadBlock, 4, Le32(n)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.record_size, 1028);
    EXPECT_EQ(NumberOf(r.record), n);
    EXPECT_EQ(Bytes(r.record.begin() + 4, r.record.end()), blocks[n]);
  }
  EXPECT_EQ(client_.Exchange(MakeFrame(1999, OpReadBlock, 4, Le32(3))).status, 1);
  const auto stored = Tables().Blocks();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored.at(2), blocks[2]);
}

TEST_F(SimTablesTest, DeleteRemovesNamedRecordsAndClearEmptiesTheTable) {
  Write(1208, 868, {NumberedRecord(868, 5, 1)});
  Write(1208, 868, {NumberedRecord(868, 6, 2)});
  Write(1208, 868, {NumberedRecord(868, 7, 3)});
  // A delete order carries a whole record whose first four bytes are the number.
  Write(1208, 868, {NumberedRecord(868, 6, 0)}, OpDelete);
  EXPECT_EQ(NumberOf(Read(1208, 6).record), 7u);
  EXPECT_EQ(Tables().Records(1208).size(), 2u);

  // Send-or-delete frames carry item records with the delete operation.
  Write(1207, 200,
        {NumberedRecord(200, 1, 9), NumberedRecord(200, 2, 9), NumberedRecord(200, 3, 9)});
  Write(1207, 200, {NumberedRecord(200, 1, 9), NumberedRecord(200, 3, 9)}, OpDelete);
  EXPECT_EQ(Tables().Records(1207).size(), 1u);
  EXPECT_TRUE(Tables().Record(1207, 2).has_value());

  Write(1208, 868, {Bytes(868, 0)}, OpDeleteAll);
  EXPECT_EQ(Read(1208, 0).status, 1);
  Write(1818, 7, {Bytes{1, 0, 0, 0, 0, 0, 0}});
  Write(1818, 7, {Bytes(7, 0)}, OpClear);
  EXPECT_EQ(Tables().Count(1818), 0u);
  EXPECT_EQ(Tables().Count(1207), 1u);  // other tables untouched
}

TEST_F(SimTablesTest, Table1238SetsTheClock) {
  EXPECT_FALSE(Tables().Clock().has_value());
  Write(1238, 6, {Bytes{5, 3, 26, 14, 7, 9}});
  const auto clock = Tables().Clock();
  ASSERT_TRUE(clock.has_value());
  EXPECT_EQ(*clock, (sim::SimClock{5, 3, 26, 14, 7, 9}));
  // The write sets the clock and leaves no record behind in the table.
  EXPECT_EQ(Tables().Count(1238), 0u);
}

TEST_F(SimTablesTest, DumpThenLoadGivesTheSameTables) {
  Tables().Put(1204, NumberedRecord(52, 9, 0x44));
  Tables().Put(1216, Join({Le32(0), Le32(3), Le32(2), Bytes(100, 0x21)}));
  // Filling with 0x20 also sets the length byte at 100 to 32, which covers the 11 key bytes and 21
  // blanks after them.
  Bytes named(140, 0x20);
  // The key holds a blank inside and two bytes outside ASCII, which the dump's text form has to
  // carry unchanged.
  const std::string key = "two words\xB2\xE2";
  std::copy(key.begin(), key.end(), named.begin());
  Tables().Put(1992, named);
  Tables().Put(1238, Bytes{31, 12, 99, 23, 59, 58});
  TempDir dir;
  EXPECT_EQ(sim_.Dump(dir.Path()), 4);
  // The line is the number, then the record in hex: 09000000 for the number's four bytes and 48
  // bytes of 0x44 as 96 digits.
  EXPECT_EQ(dir.Read("scale1_1204.txt"), "9 09000000" + std::string(96, '4') + "\n");
  // Each clock byte becomes two hex digits, 31 as 1f and 12 as 0c. Just the first 19 characters
  // are compared.
  EXPECT_EQ(dir.Read("scale1_1238.txt").substr(0, 19), "clock 1f0c63173b3a ");

  // A separate simulator loads the dump, so what is compared below comes from the files and not
  // from memory.
  sim::ScaleSim again;
  sim::SimConfig config;
  config.scale_ports = {0};
  config.load_dir = dir.Path();
  ASSERT_EQ(again.Start(config), 0);
  sim::Tables& loaded = again.ScaleTables(1);
  EXPECT_EQ(loaded.Records(1204), Tables().Records(1204));
  EXPECT_EQ(loaded.Keyed(), Tables().Keyed());
  EXPECT_EQ(loaded.Named(), Tables().Named());
  EXPECT_EQ(loaded.Clock(), Tables().Clock());
}

}  // namespace
}  // namespace veltrax::testing
