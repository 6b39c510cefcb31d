// The C# binding against libveltrax.so and one simulated scale: a send, a
// delete, a receive into a file and a start error, each checked against what
// the scale holds, and the codes and states in English.
//
// Usage: mono DotnetBindingTest.exe LIBRARY APP_FOLDER ITEMS_FILE
// (the library is found by the loader, through LD_LIBRARY_PATH), or
// mono DotnetBindingTest.exe --load-error without LD_LIBRARY_PATH: the
// first call's error says what to set.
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

    static int LoadError()
    {
        try
        {
            Veltrax.DoNotShowTransferDialog();
            Console.WriteLine("skipped: the system's loader finds a libveltrax.so of its own");
            return 0;
        }
        catch (DllNotFoundException e)
        {
            Check(e.Message.Contains("LD_LIBRARY_PATH") && e.Message.Contains("build/native"),
                  "the load error says what to set: " + e.Message);
        }
        return failures == 0 ? 0 : 1;
    }

    static void CheckTexts()
    {
        var cases = new[] {
            new[] { Veltrax.ResultText(Veltrax.Ok), "every scale succeeded" },
            new[] { Veltrax.ResultText(Veltrax.Failed), "no usable scale, or a scale did not succeed" },
            new[] { Veltrax.ResultText(-3), "the data file is missing, or the table is not one of this operation's" },
            new[] { Veltrax.ResultText(99), "stopped by the operator" },
            new[] { Veltrax.ResultText(7), "unknown result 7" },
            new[] { Veltrax.StateText(Veltrax.StateDone), "done" },
            new[] { Veltrax.StateText(Veltrax.StateConnectError), "connect error" },
            new[] { Veltrax.StateText(8), "wrong password" },
            new[] { Veltrax.StateText(11), "stopped by the user" },
            new[] { Veltrax.StateText(12), "state 12" },
        };
        foreach (var c in cases) Check(c[0] == c[1], "text \"" + c[1] + "\" (got \"" + c[0] + "\")");
    }

    static int Main(string[] args)
    {
        if (args.Length > 0 && args[0] == "--load-error") return LoadError();
        CheckTexts();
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
