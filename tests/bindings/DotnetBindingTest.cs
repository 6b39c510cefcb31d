// The C# binding against libveltrax.so and one simulated scale: a send, a
// delete, a receive into a file and a start error, each checked against what
// the scale holds.
//
// Usage: mono DotnetBindingTest.exe LIBRARY APP_FOLDER ITEMS_FILE
// (the library is found by the loader, through LD_LIBRARY_PATH).
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

static class DotnetBindingTest
{
    static int failures = 0;

    static void Check(bool ok, string what)
    {
        Console.WriteLine((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    // The record numbers of a received UTF-16LE file, one per line.
    static List<string> ReceivedNumbers(string path)
    {
        var numbers = new List<string>();
        if (!File.Exists(path)) return numbers;
        string text = File.ReadAllText(path, Encoding.Unicode);
        foreach (string line in text.Split(new[] { "\r\n", "\n" }, StringSplitOptions.RemoveEmptyEntries))
            numbers.Add(line.TrimStart('\uFEFF').Split(',')[0]);
        return numbers;
    }

    static int Main(string[] args)
    {
        string app = args[1], items = args[2];
        Veltrax.SetApplicationPath(app);
        Veltrax.DoNotShowTransferDialog();

        Check(Veltrax.SendDataToScale("1", 1207, items, Veltrax.HostDataFile) == Veltrax.Ok,
              "send of items 1001-1003");
        Check(Veltrax.DeleteDataFromScale("1", 1207, 1002, 1002) == Veltrax.Ok, "delete of item 1002");
        string received = Path.Combine(app, "received.txt");
        Check(Veltrax.RecvDataFromScale(1, 1207, 0, 0, received) == Veltrax.Ok, "receive of the item table");
        string numbers = string.Join(",", ReceivedNumbers(received));
        Check(numbers == "1001,1003", "the scale holds items 1001 and 1003 (got " + numbers + ")");

        int result = Veltrax.SendDataToScale("1", 1207, Path.Combine(app, "missing.txt"), Veltrax.HostDataFile);
        Check(result == Veltrax.NoFileOrTable, "a missing data file is start error -3 (got " + result + ")");

        Console.WriteLine(failures == 0 ? "all checks passed" : failures + " checks failed");
        return failures == 0 ? 0 : 1;
    }
}
