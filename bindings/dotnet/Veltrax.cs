// Veltrax for .NET hosts: the library's twelve functions by P/Invoke.
//
// On Windows the functions are stdcall with 8-bit ("ANSI") texts in the
// system code page: a 32-bit (x86) process loads the 32-bit Veltrax.dll, a
// 64-bit one the 64-bit Veltrax.dll, from beside the program or from PATH.
// On Linux they use the platform's C convention and libveltrax.so, which the
// loader must find: put its folder on LD_LIBRARY_PATH (a build's is
// build/native), or install the library where the system searches.
// CallingConvention.Winapi is exactly that: stdcall on Windows, the platform
// default elsewhere. Call from the UI thread, one call at a time.
//
//     Veltrax.SetApplicationPath(@"C:\Shop\Scales");
//     Veltrax.DoNotShowTransferDialog();
//     int result = Veltrax.SendDataToScale("1,2", 1207, @"C:\Shop\items.txt", Veltrax.HostDataFile);
//     if (result != Veltrax.Ok) Console.WriteLine("send: " + Veltrax.ResultText(result));
//
// A library that does not load throws DllNotFoundException on the first
// call, with a message that says what to set.
using System;
using System.Runtime.InteropServices;

public static class Veltrax
{
    // "veltrax": Veltrax.dll on Windows (names there are not case-sensitive),
    // libveltrax.so on Linux.
    public const string Library = "veltrax";
    const CallingConvention Cc = CallingConvention.Winapi;
    const CharSet Cs = CharSet.Ansi;

    // Result codes of the transfer functions; -2 to -5 are start errors.
    public const int Ok = 0;
    public const int Failed = -1;
    public const int BadFormat = -2;
    public const int NoFileOrTable = -3;
    public const int NoConverterOrRange = -4;
    public const int NothingConverted = -5;
    public const int Stopped = 99;

    // DataFormat of the send functions.
    public const int HostDataFile = 0;
    public const int PrebuiltFrames = 1;

    // Row states: a scale's final state, as ScaleAddress.ini [N] RESULT holds it.
    public const int StateDone = 0;
    public const int StateConnecting = 1;
    public const int StateTransferring = 2;
    public const int StateFileOpenError = 3;
    public const int StateConnectError = 4;
    public const int StateTransferFailed = 5;
    public const int StateHostLookupFailed = 6;
    public const int StateNotRegistered = 7;
    public const int StateWrongPassword = 8;
    public const int StateTimeout = 9;
    public const int StateCommError = 10;
    public const int StateUserStopped = 11;

    static readonly string[] StateTexts = {
        "done", "connecting", "transferring", "file open error", "connect error",
        "transfer failed", "host lookup failed", "not registered", "wrong password", "timeout",
        "communication error", "stopped by the user",
    };

    // A result code in plain English, as strerror does for errno.
    public static string ResultText(int code)
    {
        switch (code)
        {
            case Ok: return "every scale succeeded";
            case Failed: return "no usable scale, or a scale did not succeed";
            case BadFormat: return "the data format was refused";
            case NoFileOrTable: return "the data file is missing, or the table is not one of this operation's";
            case NoConverterOrRange: return "no converter for this table, or this table can only be deleted whole";
            case NothingConverted: return "converting the data produced no frame";
            case Stopped: return "stopped by the operator";
            default: return "unknown result " + code;
        }
    }

    // A row state in plain English: 4 is "connect error".
    public static string StateText(int state)
    {
        return state >= 0 && state < StateTexts.Length ? StateTexts[state] : "state " + state;
    }

    // What to set when the library did not load.
    static Exception NotLoaded(DllNotFoundException error)
    {
        bool windows = Environment.OSVersion.Platform == PlatformID.Win32NT;
        string where = windows
            ? "put Veltrax.dll of this process's bitness (" + (IntPtr.Size * 8) + "-bit) beside the program or on PATH"
            : "put the folder of libveltrax.so on LD_LIBRARY_PATH (a build's is build/native: " +
              "LD_LIBRARY_PATH=$PWD/build/native mono host.exe), or install the library where the system searches";
        return new DllNotFoundException("cannot load the Veltrax library \"" + Library + "\": " + where +
                                        " (" + error.Message + ")", error);
    }

    public static int TestCallFun(int a, int b, string text)
    {
        try { return Native.TestCallFun(a, b, text); } catch (DllNotFoundException e) { throw NotLoaded(e); }
    }
    public static void TestShowForm()
    {
        try { Native.TestShowForm(); } catch (DllNotFoundException e) { throw NotLoaded(e); }
    }
    public static int RecvDataFromScale(int scaleNo, int dataType, int fromNo, int toNo, string destFileName)
    {
        try { return Native.RecvDataFromScale(scaleNo, dataType, fromNo, toNo, destFileName); }
        catch (DllNotFoundException e) { throw NotLoaded(e); }
    }
    public static int SendDataToScale(string scaleNoList, int dataType, string dataFileName, int dataFormat)
    {
        try { return Native.SendDataToScale(scaleNoList, dataType, dataFileName, dataFormat); }
        catch (DllNotFoundException e) { throw NotLoaded(e); }
    }
    public static int DeleteDataFromScale(string scaleNoList, int dataType, int fromNo, int toNo)
    {
        try { return Native.DeleteDataFromScale(scaleNoList, dataType, fromNo, toNo); }
        catch (DllNotFoundException e) { throw NotLoaded(e); }
    }
    public static int RecvDataFromScale_Test(int scaleNo, int dataType, int fromNo, int toNo, string destFileName)
    {
        try { return Native.RecvDataFromScale_Test(scaleNo, dataType, fromNo, toNo, destFileName); }
        catch (DllNotFoundException e) { throw NotLoaded(e); }
    }
    public static int SendDataToScale_Test(string scaleNoList, int dataType, string dataFileName, int dataFormat)
    {
        try { return Native.SendDataToScale_Test(scaleNoList, dataType, dataFileName, dataFormat); }
        catch (DllNotFoundException e) { throw NotLoaded(e); }
    }
    public static int DeleteDataFromScale_Test(string scaleNoList, int dataType, int fromNo, int toNo)
    {
        try { return Native.DeleteDataFromScale_Test(scaleNoList, dataType, fromNo, toNo); }
        catch (DllNotFoundException e) { throw NotLoaded(e); }
    }
    public static void DoNotShowTransferDialog()
    {
        try { Native.DoNotShowTransferDialog(); } catch (DllNotFoundException e) { throw NotLoaded(e); }
    }
    public static void ShowTransferDialog()
    {
        try { Native.ShowTransferDialog(); } catch (DllNotFoundException e) { throw NotLoaded(e); }
    }
    public static void SetApplicationPath(string path)
    {
        try { Native.SetApplicationPath(path); } catch (DllNotFoundException e) { throw NotLoaded(e); }
    }
    public static int SendOrDeleteDataToScale(string scaleNoList, int dataType, string dataFileName, int dataFormat,
                                              int deleteFlag)
    {
        try { return Native.SendOrDeleteDataToScale(scaleNoList, dataType, dataFileName, dataFormat, deleteFlag); }
        catch (DllNotFoundException e) { throw NotLoaded(e); }
    }

    static class Native
    {
        [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
        public static extern int TestCallFun(int a, int b, string text);
        [DllImport(Library, CallingConvention = Cc)]
        public static extern void TestShowForm();
        [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
        public static extern int RecvDataFromScale(int scaleNo, int dataType, int fromNo, int toNo, string destFileName);
        [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
        public static extern int SendDataToScale(string scaleNoList, int dataType, string dataFileName, int dataFormat);
        [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
        public static extern int DeleteDataFromScale(string scaleNoList, int dataType, int fromNo, int toNo);
        [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
        public static extern int RecvDataFromScale_Test(int scaleNo, int dataType, int fromNo, int toNo, string destFileName);
        [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
        public static extern int SendDataToScale_Test(string scaleNoList, int dataType, string dataFileName, int dataFormat);
        [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
        public static extern int DeleteDataFromScale_Test(string scaleNoList, int dataType, int fromNo, int toNo);
        [DllImport(Library, CallingConvention = Cc)]
        public static extern void DoNotShowTransferDialog();
        [DllImport(Library, CallingConvention = Cc)]
        public static extern void ShowTransferDialog();
        [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
        public static extern void SetApplicationPath(string path);
        [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
        public static extern int SendOrDeleteDataToScale(string scaleNoList, int dataType, string dataFileName,
                                                         int dataFormat, int deleteFlag);
    }
}
