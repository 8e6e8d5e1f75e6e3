// The members of TForm1 that hold the sensor side (the output threads with the keyboard wiring, the target
// sentences with the ageing); shared by the window's source files only.
#pragma once

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/mainwindow/KeyboardWiring.h"
#include "chartprogram/mainwindow/MainWindowLinks.h"
#include "chartprogram/mainwindow/NetworkEndpoints.h"
#include "chartprogram/mainwindow/OutputWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/sensors/AisDecoder.h"
#include "chartprogram/sensors/AisTargetStore.h"
#include "chartprogram/sensors/AlarmOutputs.h"
#include "chartprogram/sensors/ComOutThreads.h"
#include "chartprogram/sensors/OtherSentences.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/RadarOwnShipData.h"
#include "chartprogram/sensors/RadarTargetSentences.h"
#include "chartprogram/sensors/TargetAgeing.h"
#include "chartprogram/sensors/TargetConnector.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"

namespace orveld {

// The serial output threads (sentences, alarm ports, autopilot port, display monitor) with what they
// write through. The sentence thread composes from the snapshot the wiring publishes every 100 ms;
// the threads stop (in reverse order of the members) before the wiring's store goes.
struct TForm1::AlertOutput {
    explicit AlertOutput(AlarmManager& manager)
        : queues(manager),
          outputs(&ports, &queues, &consoleKeyboard()),
          wiring(&ports, &queues),
          threads(OutputContext{&ports, &networkOutbox(), &queues, &wiring.store(), nullptr}, &outputs) {
        keyboard.sendMonitorCommand = [this](int command) { wiring.monitor().SendMonitorCommand(command); };
    }
    ~AlertOutput() {
        keyboard.Stop();
        threads.StopAll();
        wiring.Stop();
    }
    TablePorts ports;
    AlertQueuesOf<AlarmManager> queues;
    AlarmOutputs outputs;
    OutputWiring wiring;
    ComOutThreads threads;
    KeyboardWiring keyboard;   // the console keyboard's texts and keypad
};

// The target side of the input: the AIS and radar target sentences enter the program's target table
// through the dispatcher; the supervision ages the table once a second.
struct TForm1::Targets {
    explicit Targets(AlertSink* alerts)
        : connector(targetTable(), &env.view),
          store(targetTable(), env, radarOwnShipData()),
          decoder(targetTable(), env, store),
          radar(targetTable(), env, store, radarOwnShipData(), connector),
          dispatcher(targetTable(), env, decoder, radar, connector),
          ageing(targetTable(), env) {
        env.alerts = alerts;
        env.connector = &connector;
        env.view.mainWindowExists = true;
    }
    // The settings the target code reads, after the stored settings were applied.
    void readSettings() {
        LoadTargetSettings(settingsImage(), env.settings);
        env.settings.force_rsd_relative_cursor = mainSettings().force_rsd_relative_cursor;
        env.settings.alarm_receive_ack_silence = mainSettings().alarm_receive_ack_silence;
        // Without it TTD and TLB would be dropped and TTM numbers taken as they come.
        connector.ttd_mode = mainSettings().ttdMode;
    }
    TargetEnvironment env;   // first: the members below refer to it
    target_connector connector;
    AisTargetStore store;
    AisDecoder decoder;
    RadarTargetSentences radar;
    OtherSentenceDispatcher dispatcher;
    TargetAgeing ageing;
};

}  // namespace orveld
